// Sends the update commands as the page's updates button does and shows how far they got as
// the colour of the whole window (the end-to-end test reads one pixel):
//   yellow   the check offered 0.3.0 and the download is running (an install ends the shell)
//   magenta  the install was refused, and the refusal came only after every event of the
//            download, in order: Started, Progress…, Finished and the channel's end
//   red      anything else (the details are in the page's console)
// Every channel message is also noted on the shell's standard error the moment the page has it,
// before the bridge asks the shell for more, so that the test reads what the page had received
// when the installer started; so is the refusal's text.
const colours = { installing: '#ffff00', refused: '#ff00ff', failed: '#ff0000' };
const ipc = window.__VEVURU_IPC__;
const paint = (colour) => (document.body.style.background = colour);
const note = (entry) =>
  ipc.invoke('plugin:probe|note', { text: JSON.stringify(entry) }).catch((error) => failed(error));

function failed(...why) {
  console.error('updater probe failed:', ...why);
  paint(colours.failed);
}

const update = await ipc.invoke('plugin:updater|check', {}).catch((error) => failed(error));
if (update?.version !== '0.3.0' || update?.currentVersion !== '0.2.0' || typeof update?.rid !== 'number') {
  failed('no update 0.3.0 offered:', JSON.stringify(update));
} else {
  paint(colours.installing);
  const events = [];
  let end; // the end marker's index: the number of events
  const id = ipc.transformCallback((payload) => {
    note(payload);
    if ('message' in payload) events[payload.index] = payload.message.event;
    else {
      // As the page's channel does once it has every message: no callback is left to keep the
      // bridge asking.
      ipc.unregisterCallback(id);
      end = payload.index;
    }
  });
  ipc
    .invoke('plugin:updater|download_and_install', { onEvent: `__CHANNEL__:${id}`, rid: update.rid })
    .then(
      () => failed('the install returned'),
      (error) => {
        // What the page has at the moment the refusal arrives.
        const all = [...events];
        const ordered =
          all.length === end &&
          all[0] === 'Started' &&
          all.at(-1) === 'Finished' &&
          all.slice(1, -1).length > 0 &&
          all.slice(1, -1).every((event) => event === 'Progress');
        if (!ordered) return failed('the refusal came before the download events:', error, events);
        note({ refusal: error });
        paint(colours.refused);
      },
    );
}
