// Drives the command bridge from the page and ends the application with the outcome:
// exit code 7 when everything behaved, 3 when something did not (see the page's console). Not 0:
// an exit code refused by the process component must not pass for success by ending with 0.
const ipc = window.__VEVURU_IPC__;
const failed = [];
const expect = (ok, what) => ok || failed.push(what);
const rejection = (promise) => promise.then(() => 'resolved', (error) => error);

async function channelMessages() {
  const received = [];
  let ended;
  const end = new Promise((resolve) => { ended = resolve; });
  // Released at the end, as the page's channels are: the shell still learns that the page
  // has the last messages.
  const id = ipc.transformCallback((payload) => {
    received.push(payload);
    if (payload.end) {
      ipc.unregisterCallback(id);
      ended();
    }
  });
  const reply = await ipc.invoke('plugin:probe|stream', { onEvent: `__CHANNEL__:${id}`, count: 3 });
  await end;
  expect(reply === 'streamed and received', `the shell learns that the page has them: ${reply}`);
  const seen = received.map((p) => (p.end === true ? `${p.index}:end` : `${p.index}:${p.message.n}`));
  expect(seen.join(' ') === '0:0 1:1 2:2 3:end', `channel messages arrive in order: ${seen}`);
}

// A callback that returns a promise has its message once that settles: until then the shell
// does not learn that the page has it.
async function channelMessageHandledLater() {
  let release;
  const busy = new Promise((resolve) => { release = resolve; });
  let settled = false;
  const id = ipc.transformCallback((payload) => {
    if (!payload.end) return undefined;
    ipc.unregisterCallback(id);
    return busy.then(() => { settled = true; });
  });
  const reply = ipc.invoke('plugin:probe|stream', { onEvent: `__CHANNEL__:${id}`, count: 2 });
  setTimeout(release, 200);  // the page is busy with the last message meanwhile
  const answer = await reply;
  expect(answer === 'streamed and received' && settled,
    `the shell learns that the page has the last message once its callback is done: ${answer}, ${settled}`);
}

// A second channel-data fetch takes the place of the pump's pending one: both settle, and the
// pump goes on delivering.
async function replacedFetch() {
  const idle = ipc.transformCallback(() => {});  // keeps the pump's fetch pending
  await new Promise((resolve) => setTimeout(resolve, 0));
  const direct = await ipc.invoke('plugin:__channel__|fetch');
  expect(Array.isArray(direct), `a replacing fetch settles with a batch: ${JSON.stringify(direct)}`);
  await channelMessages();
  ipc.unregisterCallback(idle);
}

// Exit codes the process component must refuse rather than cut or replace.
async function strictExit() {
  const payloads = [{}, { code: 256 }, { code: -1 }, { code: 4294967296 }, { code: 1.5 },
    { code: '3' }, { code: true }, { code: null }, [3], 3, 'code'];
  for (const payload of payloads) {
    const outcome = await rejection(ipc.invoke('plugin:process|exit', payload));
    expect(typeof outcome === 'string' && outcome.startsWith('invalid exit code'),
      `exit with ${JSON.stringify(payload)} is refused: ${outcome}`);
  }
}

async function run() {
  expect(window.__VEVURU_SHELL__ === true, 'the shell-presence flag is set');
  expect((await ipc.invoke('plugin:late|ping')) === 'pong', 'the setup step ran before the page');
  await channelMessages();
  await channelMessageHandledLater();
  const later = await ipc.invoke('plugin:probe|later');
  expect(later && later.from === 'worker', 'a reply sent from another thread arrives');
  expect((await rejection(ipc.invoke('plugin:probe|fail'))) === 'it failed', 'a rejection carries its text');
  expect((await rejection(ipc.invoke('plugin:probe|nope'))) === 'Command nope not found', 'unknown command');
  expect((await rejection(ipc.invoke('plugin:absent|x'))) === 'plugin absent not found', 'unknown component');
  expect((await rejection(ipc.invoke('nope'))) === 'Command nope not found', 'application command');
  expect((await ipc.invoke('plugin:app|identifier')) === 'com.example.bridge', 'the core app component');
  expect((await rejection(ipc.invoke('plugin:probe|drop'))) === 'the command ended without a reply',
    'a command that drops its answer still settles the call');
  expect((await rejection(ipc.invoke('plugin:process|restart'))) ===
    'Command plugin:process|restart not allowed by ACL', 'a command without a grant');
  await replacedFetch();
  await strictExit();
}

await run().catch((error) => failed.push(String(error)));
if (failed.length > 0) console.error('bridge probe failed:', failed);
await ipc.invoke('plugin:process|exit', { code: failed.length > 0 ? 3 : 7 });
