// The browser host's calls into its page (declared in page_calls.h). The page is the
// object handed to the module factory as its "page" setting. The waiting calls suspend
// the program with Asyncify until the page calls the wake-up it is given.
mergeInto(LibraryManager.library, {
  page_screen_changed: function () {
    Module['page'].screenChanged();
  },
  page_wait_key: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].waitForKey(wakeUp);
    });
  },
  page_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].sleep(ms, wakeUp);
    });
  },
  page_program_ended: function (exitCode) {
    return Asyncify.handleSleep(function () {
      Module['page'].programEnded(exitCode);
    });
  },
  page_start_tone: function (hz, level) {
    Module['page'].startTone(hz, level);
  },
  page_stop_tone: function () {
    Module['page'].stopTone();
  },
  page_bell: function (hz, ms, level) {
    Module['page'].bell(hz, ms, level);
  },
  page_create_file: function (name, nameLength) {
    return Module['page'].createFile(UTF8ToString(name, nameLength)) ? 1 : 0;
  },
  page_offer_file: function (name, nameLength, bytes, byteCount) {
    Module['page'].offerFile(UTF8ToString(name, nameLength), HEAPU8.slice(bytes, bytes + byteCount));
  },
  page_standard_output: function (text, length) {
    Module['page'].standardOutput(UTF8ToString(text, length));
  },
});
