// A page that checks, from inside the real shell, what the shell promises a page, and shows the
// outcome as the colour of the whole window (the end-to-end test reads one pixel):
//   blue   first run: every check passed; a value went into local storage; restarting now
//   green  later run: every check passed and the value from the first run was there
//   red    a check failed (the failures are in the page's console)
const colours = { first: '#0000ff', again: '#00ff00', failed: '#ff0000' };
const key = 'vevuru.e2e.probe';
const ipc = window.__VEVURU_IPC__;

function paint(colour) {
  document.body.style.background = colour;
}

async function failures() {
  const failed = [];
  const expect = (ok, what) => ok || failed.push(what);

  expect(window.__VEVURU_SHELL__ === true, 'the shell-presence flag is set');
  expect(window.isSecureContext, 'the private origin is a secure context');
  try {
    new Function('return 1');
    failed.push('the policy forbids evaluating script text');
  } catch {
    // refused, as the policy says
  }

  expect((await ipc.invoke('plugin:app|version')) === '0.2.0', 'a command replies');
  const refusal = await ipc.invoke('plugin:tray|new').then(
    () => 'resolved',
    (error) => error,
  );
  expect(refusal === 'plugin tray not found', 'a failed command rejects with its text');

  const response = await fetch('/assets/data.json');
  expect(response.ok && (await response.json()).book === 'same-origin', 'same-origin fetch');
  expect(response.headers.get('content-type') === 'application/json', 'served type');

  // The largest file served, the real book: whole and byte for byte, with its length and type.
  const book = await fetch('/openings.db');
  const bytes = new Uint8Array(await book.arrayBuffer());
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  const hex = Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
  const expected = (await (await fetch('/assets/book-sha256.txt')).text()).trim();
  expect(hex === expected, 'the book arrives byte for byte');
  expect(book.headers.get('content-length') === String(bytes.length), 'the book has its length');
  expect(book.headers.get('content-type') === 'application/vnd.sqlite3', 'the book has its type');
  // A path that names no file gets the page's HTML entry, as the page's own routes do.
  const unknown = await fetch('/assets/missing.js');
  expect(unknown.ok && unknown.headers.get('content-type') === 'text/html', 'unknown path');
  return failed;
}

const failed = await failures().catch((error) => [String(error)]);
if (failed.length > 0) {
  console.error('probe failed:', failed);
  paint(colours.failed);
} else if (localStorage.getItem(key) === null) {
  localStorage.setItem(key, 'written by the first run');
  paint(colours.first);
  await ipc.invoke('plugin:process|restart');
} else {
  paint(colours.again);
}
