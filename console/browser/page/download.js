// A saved file leaves the page as a download, byte for byte as the program wrote it, under
// the name it gave. The page also keeps a link to it, for a browser that asked first or
// for a second copy. A download store takes every file; the page asks it first all the same.

export function offerFile(name, bytes, shelf) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.textContent = name;
  link.click();
  shelf.replaceChildren('Saved and downloaded: ', link, ` (${bytes.length} bytes).`);
}

export const downloadStore = {
  create: () => true,
  offer: offerFile,
};
