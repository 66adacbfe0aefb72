// A file store that refuses every file, as a disk that denies access would: the page's
// run-time error report is tested through it.
export const refusingStore = {
  create: () => false,
  offer: () => {
    throw new Error('a refused file was offered');
  },
};
