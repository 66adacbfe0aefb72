// Adds one caller to an ENiGMA½ board's user base, without its new-user screens:
// node add_caller.js ENIGMA_DIR CONFIG_DIR/ ALIAS PASSWORD "REAL NAME"
'use strict';
const path = require('path');
const [enigmaDir, configDir, alias, password, realName] = process.argv.slice(2);
process.argv = [process.argv[0], 'oputil.js', '--config', configDir];
const common = require(path.join(enigmaDir, 'core/oputil/oputil_common.js'));
common.initConfigAndDatabases(err => {
    if (err) {
        console.error(err.message);
        process.exit(1);
    }
    const User = require(path.join(enigmaDir, 'core/user.js'));
    const UserProps = require(path.join(enigmaDir, 'core/user_property.js'));
    const user = new User();
    user.username = alias;
    user.properties[UserProps.RealName] = realName;
    user.create({ password }, createErr => {
        if (createErr) console.error(createErr.message);
        process.exit(createErr ? 1 : 0);
    });
});
