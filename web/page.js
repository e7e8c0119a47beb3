// The page around the reader: paints its pictures on the canvas, hands it the page's key
// events, keeps the blink's timer, offers saved articles as downloads, fits the screen to the
// window. The address's query or fragment ("?/0", "#/0") is the program's argument.
var linkpaper = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const below = document.getElementById('below');
  const endedLine = document.getElementById('ended');
  const typing = document.getElementById('typing');
  const SHIFT = 1, CTRL = 2, ALT = 4, META = 8, ALT_GRAPH = 16;
  const KEY_NAME_SIZE = 32;  // as web/main.cpp has it
  let wakeReader = null;
  let blinkTimer = 0;

  function argument() {
    const text = location.search.length > 1 ? location.search.slice(1) : location.hash.slice(1);
    try {
      return decodeURIComponent(text);
    } catch (error) {
      return text;
    }
  }

  // Whole device pixels for each of the screen's, centred on black; below 720 x 400, smaller.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth * ratio;
    const height = Math.max(window.innerHeight - below.offsetHeight, 1) * ratio;
    const fitting = Math.min(width / canvas.width, height / canvas.height);
    const scale = fitting >= 1 ? Math.floor(fitting) : fitting;
    const left = Math.floor((width - canvas.width * scale) / 2);
    const top = Math.floor((height - canvas.height * scale) / 2);
    canvas.style.width = canvas.width * scale / ratio + 'px';
    canvas.style.height = canvas.height * scale / ratio + 'px';
    canvas.style.left = left / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    canvas.classList.toggle('smooth', scale < 1);
    below.style.top = (top + canvas.height * scale) / ratio + 'px';
  }

  // A key for the reader; false when it takes no such key.
  function press(name, modifiers) {
    if (!runtimeInitialized) return false;
    // The name goes through the reader's own buffer: a call through ccall while the reader
    // waits would answer with a promise instead of the result.
    const bytes = new TextEncoder().encode(name);
    if (bytes.length >= KEY_NAME_SIZE) return false;
    const buffer = Module._linkpaper_key_name();
    HEAPU8.set(bytes, buffer);
    HEAPU8[buffer + bytes.length] = 0;
    if (!Module._linkpaper_key(modifiers)) return false;
    if (wakeReader) {
      const wake = wakeReader;
      wakeReader = null;
      wake();
    }
    return true;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0) |
      (event.metaKey ? META : 0) |
      (event.getModifierState && event.getModifierState('AltGraph') ? ALT_GRAPH : 0);
  }

  document.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (press(event.key, modifiersOf(event))) event.preventDefault();
  });

  // Touch: a row of the reader's keys, and a field whose letters go to the reader as typed.
  for (const button of document.querySelectorAll('#touch-keys button')) {
    button.addEventListener('click', () => press(button.dataset.key, 0));
  }
  typing.addEventListener('input', () => {
    for (const character of typing.value) press(character, 0);
    typing.value = '';
  });
  document.addEventListener('touchstart', () => {
    if (!document.body.classList.contains('touched')) {
      document.body.classList.add('touched');
      fit();
    }
  }, { passive: true });

  // The program's WebAssembly stands in the page as base64 text beside the script, which the
  // browser then need not read as JavaScript.
  const wasmText = atob(document.getElementById('program-wasm').textContent);
  Module.wasmBinary = new Uint8Array(wasmText.length);
  for (let at = 0; at < wasmText.length; ++at) Module.wasmBinary[at] = wasmText.charCodeAt(at);

  window.addEventListener('resize', fit);
  fit();
  canvas.focus();
  Module.arguments = argument() ? [argument()] : [];

  return {
    putPicture(rgba) {
      const size = canvas.width * canvas.height * 4;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, size);
      context.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    },
    blinkAgainIn(milliseconds) {
      clearTimeout(blinkTimer);
      blinkTimer = milliseconds > 0
        ? setTimeout(() => linkpaper.blinkAgainIn(Module._linkpaper_blink()), milliseconds)
        : 0;
    },
    nextKeyEvent() {
      return new Promise((resolve) => { wakeReader = resolve; });
    },
    // Whether the reader waits for a key now: what a script driving the page waits for.
    waiting() {
      return wakeReader !== null;
    },
    showEnded(ended) {
      endedLine.textContent = ended
        ? 'LinkPaper Magazine has ended. Press a key, or reload the page, to start it again.'
        : '';
    },
    offerDownload(name, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    },
  };
})();
