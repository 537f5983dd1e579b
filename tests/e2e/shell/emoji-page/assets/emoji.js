// Turns the strip at the top green once the document's fonts are ready and a frame has been
// drawn since: the emoji below are on screen then, and the end-to-end test reads them.
await document.fonts.ready;
requestAnimationFrame(() =>
  requestAnimationFrame(() => (document.getElementById('ready').style.background = '#00ff00')),
);
