// The page around the editor: the canvas and its whole-number scale, the pointer query, the
// text shown in place of the canvas (start-up failures, the end), and "start again". The
// editor (figedit.js) calls figeditPage; its events come through emscripten's html5.h.
"use strict";

var figeditPage = (function () {
  const canvas = document.getElementById("screen");
  const message = document.getElementById("message");
  const lines = document.getElementById("lines");
  const again = document.getElementById("again");
  const notice = document.getElementById("notice");
  let context = null;
  let ended = false;
  let noticeTimer = 0;

  // A line beside the picture that goes away after a while.
  function notify(text) {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, 8000);
  }

  // The largest whole multiple of 640 x 480 device pixels that fits the page, so every
  // pixel of the editor is a square of device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / 640,
                                                  window.innerHeight * ratio / 480)));
    canvas.style.width = (640 * scale / ratio) + "px";
    canvas.style.height = (480 * scale / ratio) + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  // The right button belongs to the editor.
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  function showText() {
    canvas.hidden = true;
    message.hidden = false;
  }

  again.addEventListener("click", () => {
    again.hidden = true;
    lines.textContent = "";
    ended = false;
    Module._figedit_restart();
  });

  return {
    // Graphics on: false when the canvas cannot be drawn on.
    open() {
      if (!context) context = canvas.getContext("2d", { alpha: false });
      if (!context) return false;
      lines.textContent = "";
      message.hidden = true;
      canvas.hidden = false;
      fit();
      return true;
    },
    close() {
      canvas.hidden = true;
    },
    // Puts the part (x, y, w, h) of the 640 x 480 RGBA frame at heap offset ptr.
    put(heap, ptr, x, y, w, h) {
      const pixels = new Uint8ClampedArray(heap.buffer, ptr, 640 * 480 * 4);
      context.putImageData(new ImageData(pixels, 640, 480), 0, 0, x, y, w, h);
    },
    // 1 with a mouse or another fine pointer, 2 with only a touch screen, 0 with neither.
    pointer() {
      if (window.matchMedia("(any-pointer: fine)").matches) return 1;
      if (window.matchMedia("(any-pointer: coarse)").matches && navigator.maxTouchPoints > 0) {
        return 2;
      }
      return 0;
    },
    // Page coordinates to the editor's pixels; outside the canvas they run past its edges.
    toScreen(clientX, clientY, heap32, index) {
      const r = canvas.getBoundingClientRect();
      const w = r.width || 640;
      const h = r.height || 480;
      heap32[index] = Math.floor((clientX - r.left) * 640 / w);
      heap32[index + 1] = Math.floor((clientY - r.top) * 480 / h);
    },
    // A line of the editor's console: the start-up messages.
    line(text) {
      if (lines.textContent === "Loading figedit…") lines.textContent = "";
      lines.textContent += text + "\n";
      showText();
    },
    // The editor has ended with its exit code.
    ended(code) {
      ended = true;
      if (code === 0) {
        lines.textContent = "figedit has ended.\n";
      } else if (code === 71) {
        lines.textContent = "figedit ran out of memory and has ended (exit code 71).\n";
      } else if (code === 255) {
        lines.textContent = "figedit was stopped by Ctrl+Break (exit code 255).\n";
      } else {
        lines.textContent += "(exit code " + code + ")\n";
      }
      showText();
      again.hidden = false;
      again.focus();
    },
    isEnded() {
      return ended;
    },
    // The editor met a full memory: the figure asked for was not added.
    outOfMemory() {
      notify("Out of memory: the browser gives figedit no more, so the figure was not added. " +
             "The drawing so far is kept; delete figures to make room.");
    },
  };
})();

var Module = {
  // Nothing to print: the editor has no log.
  print() {},
  printErr(text) {
    console.error(text);
  },
};
