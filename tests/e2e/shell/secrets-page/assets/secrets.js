// Drives the shell's Secret Service command from inside the real shell and shows the outcome as
// the colour of the whole window (the end-to-end test reads one pixel):
//   (none)  first run: malformed calls were refused; a token was stored twice; restarting now
//   green   later run: the second token was there; it was removed, and a third one stored
//   yellow  no Secret Service: every call was refused with a reason, malformed ones too
//   red     anything else (the failures are in the page's console)
const colours = { again: '#00ff00', unreachable: '#ffff00', failed: '#ff0000' };
const ipc = window.__VEVURU_IPC__;
const secret = (args) => ipc.invoke('plugin:secrets|refresh_token', args);
const outcome = (args) =>
  secret(args).then(
    (value) => ({ value }),
    (error) => ({ error }),
  );

function paint(colour) {
  document.body.style.background = colour;
}

const malformed = [
  {},
  { action: 'fetch' },
  { action: 'GET' },
  { action: 7 },
  { action: 'get', token: 'x' },
  { action: 'remove', extra: true },
  { action: 'set' },
  { action: 'set', token: '' },
  { action: 'set', token: 42 },
  { action: 'set', token: 'x', key: 'diduvirazir.user' },
];

async function run() {
  const failed = [];
  const expect = (ok, what) => ok || failed.push(what);
  for (const args of malformed) {
    const { error } = await outcome(args);
    expect(typeof error === 'string' && error.includes('refresh_token takes'), `refused ${JSON.stringify(args)}`);
  }

  const stored = await outcome({ action: 'get' });
  if (stored.error !== undefined) {
    // No Secret Service: each call says why, none pretends to have worked.
    const set = await outcome({ action: 'set', token: 'probe-token-1' });
    const removed = await outcome({ action: 'remove' });
    for (const [what, result] of [['get', stored], ['set', set], ['remove', removed]])
      expect(typeof result.error === 'string' && result.error.includes('Secret Service'), `${what} says why it failed`);
    return failed.length ? failed : colours.unreachable;
  }
  if (stored.value === null) {
    expect((await outcome({ action: 'set', token: 'probe-token-1' })).value === null, 'set replies null');
    expect((await outcome({ action: 'set', token: 'probe-token-2' })).value === null, 'a second set replies null');
    expect((await outcome({ action: 'get' })).value === 'probe-token-2', 'the second set replaced the first');
    return failed.length ? failed : 'restart';
  }
  expect(stored.value === 'probe-token-2', 'the token stored before the restart is there');
  expect((await outcome({ action: 'remove' })).value === null, 'remove replies null');
  expect((await outcome({ action: 'get' })).value === null, 'nothing is left after remove');
  expect((await outcome({ action: 'remove' })).value === null, 'removing nothing is no failure');
  expect((await outcome({ action: 'set', token: 'probe-token-3' })).value === null, 'set after remove');
  return failed.length ? failed : colours.again;
}

const result = await run().catch((error) => [String(error)]);
if (Array.isArray(result)) {
  console.error('secrets probe failed:', result);
  paint(colours.failed);
} else if (result === 'restart') {
  await ipc.invoke('plugin:process|restart');
} else {
  paint(result);
}
