// Sends the update commands as the page's updates button does and shows how far they got as
// the colour of the whole window (the end-to-end test reads one pixel):
//   yellow   the check offered 0.3.0 and the download is running (an install ends the shell)
//   magenta  the install was refused with "The signature verification failed" after the
//            download's events came in order: Started, Progress…, Finished
//   red      anything else (the details are in the page's console)
// Every channel message is also noted on the shell's standard error the moment the page has it,
// before the bridge asks the shell for more, so that the test reads what the page had received
// when the installer started.
const colours = { installing: '#ffff00', refused: '#ff00ff', failed: '#ff0000' };
const ipc = window.__VEVURU_IPC__;
const paint = (colour) => (document.body.style.background = colour);

function failed(...why) {
  console.error('updater probe failed:', ...why);
  paint(colours.failed);
}

const update = await ipc.invoke('plugin:updater|check', {}).catch((error) => failed(error));
if (update?.version !== '0.3.0' || update?.currentVersion !== '0.2.0' || typeof update?.rid !== 'number') {
  failed('no update 0.3.0 offered:', JSON.stringify(update));
} else {
  paint(colours.installing);
  // Channel messages and the command's answer travel separately: judge once both are in.
  const events = [];
  let channelEnded;
  const ended = new Promise((resolve) => (channelEnded = resolve));
  const id = ipc.transformCallback((payload) => {
    ipc.invoke('plugin:probe|note', { text: JSON.stringify(payload) }).catch((error) => failed(error));
    if ('message' in payload) events[payload.index] = payload.message.event;
    else {
      // As the page's channel does once it has every message: no callback is left to keep the
      // bridge asking.
      ipc.unregisterCallback(id);
      channelEnded();
    }
  });
  ipc
    .invoke('plugin:updater|download_and_install', { onEvent: `__CHANNEL__:${id}`, rid: update.rid })
    .then(
      () => failed('the install returned'),
      async (error) => {
        await ended;
        const ordered =
          events[0] === 'Started' &&
          events.at(-1) === 'Finished' &&
          events.slice(1, -1).length > 0 &&
          events.slice(1, -1).every((event) => event === 'Progress');
        if (error === 'The signature verification failed' && ordered) paint(colours.refused);
        else failed(error, events);
      },
    );
}
