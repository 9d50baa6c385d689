// The page around the editor: the picture fitted to the page in device pixels and the pointer
// mapped back to it, the text shown in place of the picture (start-up failures, the end) and
// "start again", the key and mouse list, full screen, and keys on the screen for touch
// screens. The editor (figedit.js) calls figeditPage; its events come through emscripten's
// html5.h.
"use strict";

var figeditPage = (function () {
  const canvas = document.getElementById("screen");
  const frame = document.getElementById("frame");
  const bar = document.getElementById("bar");
  const pad = document.getElementById("pad");
  const help = document.getElementById("help");
  const message = document.getElementById("message");
  const lines = document.getElementById("lines");
  const again = document.getElementById("again");
  const after = document.getElementById("after");
  const notice = document.getElementById("notice");
  const fullscreenButton = document.getElementById("fullscreen");
  let context = null;  // the shown canvas
  let frameContext = null;  // the editor's 640 x 480 picture, as the palette shows it
  let ended = false;
  let noticeTimer = 0;
  // Where the picture is on the canvas, in device pixels, and in the page's CSS pixels.
  let place = { x: 0, y: 0, w: 640, h: 480, smooth: false };
  let rect = { left: 0, top: 0, width: 640, height: 480 };

  function storageGet(name) {
    try {
      return window.localStorage.getItem(name);
    } catch {
      return null;  // storage turned off: nothing is remembered
    }
  }
  function storageSet(name, value) {
    try {
      window.localStorage.setItem(name, value);
    } catch {
      // storage turned off or full: the setting lasts as long as the page
    }
  }

  // A line above the picture that goes away after a while.
  function notify(text, seconds = 8) {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, seconds * 1000);
  }

  // ---- the picture on the page

  // Where the picture goes in an area of aw x ah device pixels: the largest whole multiple of
  // 640 x 480 that fits, so every editor pixel is an even square of device pixels; on a dense
  // screen (2 device pixels a CSS pixel or more), where uneven squares cannot be told apart, as
  // large as fits, each editor pixel still a whole block; below 1 x, smoothly scaled down.
  function placement(aw, ah, ratio) {
    const fit = Math.min(aw / 640, ah / 480);
    let w;
    if (fit < 1) {
      w = Math.max(1, Math.floor(640 * fit));
    } else if (ratio < 2) {
      w = 640 * Math.floor(fit);
    } else {
      w = Math.floor(640 * fit);
    }
    const h = Math.min(Math.floor(ah), Math.round(w * 3 / 4));
    return { w, h, smooth: fit < 1 };
  }

  function shown(element) {
    return !element.hidden && document.fullscreenElement !== canvas;
  }

  // The canvas covers the page, its backing store in device pixels, so its pixels and the
  // screen's line up; the picture sits in the part that the bar and the pad leave free.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const cssW = document.documentElement.clientWidth || window.innerWidth;
    const cssH = window.innerHeight;
    const width = Math.max(1, Math.round(cssW * ratio));
    const height = Math.max(1, Math.round(cssH * ratio));
    const top = shown(bar) ? Math.round(bar.getBoundingClientRect().bottom * ratio) : 0;
    // The keys on the screen are under the picture, or beside it on a phone on its side.
    const keys = shown(pad) ? pad.getBoundingClientRect() : null;
    const padBeside = keys !== null && keys.width < cssW - 1;
    const bottom = keys && !padBeside ? Math.round(keys.top * ratio) : height;
    let right = padBeside ? keys.left : cssW;
    // The list goes beside the picture where the page is wide enough, over it elsewhere.
    const helpWidth = shown(help) ? help.getBoundingClientRect().width : 0;
    if (helpWidth > 0 && cssW >= 2 * helpWidth) right = Math.min(right, cssW - helpWidth);
    const aw = Math.max(1, Math.floor(right * ratio));
    const ah = Math.max(1, bottom - top);
    const p = placement(aw, ah, ratio);
    place = {
      x: Math.floor((aw - p.w) / 2),
      y: top + Math.floor((ah - p.h) / 2),
      w: p.w,
      h: p.h,
      smooth: p.smooth,
    };
    rect = { left: place.x / ratio, top: place.y / ratio, width: place.w / ratio,
             height: place.h / ratio };
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
    draw(true);
  }

  // The picture on the canvas. At a whole multiple, or smoothly below 1 x, in one copy; at
  // any other scale above 1 x each editor column, then each row, goes to the device pixels
  // whose left (top) edge falls in it, so device pixel d shows editor pixel
  // floor(d * 640 / w): the pixel the pointer there maps to.
  let columns = null;
  function draw(all) {
    if (!context) return;
    if (all) {
      context.fillStyle = "#000";
      context.fillRect(0, 0, canvas.width, canvas.height);
    }
    const { x, y, w, h, smooth } = place;
    context.imageSmoothingEnabled = smooth;
    context.imageSmoothingQuality = "high";
    if (smooth || (w % 640 === 0 && h === w * 3 / 4)) {
      context.drawImage(frame, x, y, w, h);
      return;
    }
    if (!columns || columns.width !== w) {
      columns = document.createElement("canvas");
      columns.width = w;
      columns.height = 480;
    }
    const c = columns.getContext("2d");
    c.imageSmoothingEnabled = false;
    const edge = (e, size, n) => Math.ceil(e * size / n);
    for (let e = 0; e < 640; e++) {
      const a = edge(e, w, 640);
      const b = edge(e + 1, w, 640);
      if (b > a) c.drawImage(frame, e, 0, 1, 480, a, 0, b - a, 480);
    }
    for (let e = 0; e < 480; e++) {
      const a = edge(e, h, 480);
      const b = edge(e + 1, h, 480);
      if (b > a) context.drawImage(columns, 0, e, w, 1, x, y + a, w, b - a);
    }
  }

  window.addEventListener("resize", fit);
  // The bar grows a line when its buttons and the offer do not fit on one; what sits under
  // it moves down with it.
  new ResizeObserver(() => {
    document.documentElement.style.setProperty("--bar", bar.getBoundingClientRect().height + "px");
    if (context) fit();
  }).observe(bar);
  document.addEventListener("fullscreenchange", fit);

  // The right button belongs to the editor.
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  function showText() {
    canvas.hidden = true;
    message.hidden = false;
  }

  // After the editor ended: the drawing again where it was, or a new one.
  function restart(how) {
    after.hidden = true;
    lines.textContent = "";
    ended = false;
    how();
  }
  again.addEventListener("click", () => restart(() => figeditDrawing.startNew()));
  document.getElementById("continue").addEventListener("click",
      () => restart(() => figeditDrawing.continueIt()));

  // ---- the key and mouse list: shown on the first visit, and until it is closed

  function setHelp(open, remember) {
    help.hidden = !open;
    if (remember) storageSet("figedit.help", open ? "open" : "closed");
    if (context) fit();
  }
  setHelp(storageGet("figedit.help") !== "closed", false);

  // ---- keys on the screen: shown on a touch screen, and with the Keys button

  const touchScreen = window.matchMedia("(any-pointer: coarse)").matches &&
                      navigator.maxTouchPoints > 0;
  pad.hidden = !touchScreen;

  // A key as the keyboard gives it, through the same path.
  function sendKey(key, code) {
    window.dispatchEvent(new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true }));
  }

  function codeOf(key) {
    if (key.length === 1 && key >= "a" && key <= "z") return "Key" + key.toUpperCase();
    return key;
  }

  // Held, a key repeats as a keyboard's does.
  let repeat = 0;
  function stopRepeat() {
    clearTimeout(repeat);
    repeat = 0;
  }
  pad.addEventListener("pointerdown", (e) => {
    const button = e.target.closest("button[data-key]");
    if (!button) return;
    e.preventDefault();  // no focus, no text selection, no zoom
    const key = button.dataset.key;
    const code = button.dataset.code ?? codeOf(key);
    sendKey(key, code);
    stopRepeat();
    const again = (delay) => {
      repeat = setTimeout(() => {
        sendKey(key, code);
        again(60);
      }, delay);
    };
    again(450);
  });
  for (const type of ["pointerup", "pointercancel", "pointerleave"]) {
    pad.addEventListener(type, stopRepeat);
  }
  pad.addEventListener("contextmenu", (e) => e.preventDefault());

  // ---- the bar's buttons: they take no focus, so Space and Tab stay the editor's

  function onButton(id, action) {
    const button = document.getElementById(id);
    button.addEventListener("mousedown", (e) => e.preventDefault());
    button.addEventListener("click", (e) => {
      action(e);
      button.blur();
    });
    return button;
  }
  onButton("help-button", () => setHelp(help.hidden, true));
  onButton("help-close", () => setHelp(false, true));
  onButton("pad-button", () => {
    pad.hidden = !pad.hidden;
    fit();
  });
  if (!document.fullscreenEnabled) fullscreenButton.hidden = true;
  onButton("fullscreen", () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      canvas.requestFullscreen().catch((e) => notify("Full screen is not allowed here: " + e.message));
    }
  });

  // F1 is the list's; Esc closes the share panel or the list before it reaches the editor.
  // Registered before the editor's own key listener, so these keys never reach it.
  const sharePanel = document.getElementById("share");
  window.addEventListener("keydown", (e) => {
    // Keys typed in a field of the page (the share link) are the field's.
    if (e.target instanceof HTMLInputElement && e.key !== "Escape") {
      e.stopImmediatePropagation();
      return;
    }
    if (e.key === "Escape" && !sharePanel.hidden) {
      e.preventDefault();
      e.stopImmediatePropagation();
      sharePanel.hidden = true;
      return;
    }
    if (e.key === "F1" || (e.key === "Escape" && !help.hidden)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      setHelp(e.key === "F1" && help.hidden, true);
    }
  }, true);

  return {
    // Graphics on: false when the canvas cannot be drawn on.
    open() {
      if (!context) context = canvas.getContext("2d", { alpha: false });
      if (!frameContext) frameContext = frame.getContext("2d", { alpha: false });
      if (!context || !frameContext) return false;
      lines.textContent = "";
      ended = false;
      after.hidden = true;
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
      frameContext.putImageData(new ImageData(pixels, 640, 480), 0, 0, x, y, w, h);
      draw(false);
    },
    // 1 with a mouse or another fine pointer, 2 with only a touch screen, 0 with neither.
    pointer() {
      if (window.matchMedia("(any-pointer: fine)").matches) return 1;
      if (window.matchMedia("(any-pointer: coarse)").matches && navigator.maxTouchPoints > 0) {
        return 2;
      }
      return 0;
    },
    // Page coordinates to the editor's pixels; outside the picture they run past its edges.
    toScreen(clientX, clientY, heap32, index) {
      heap32[index] = Math.floor((clientX - rect.left) * 640 / rect.width);
      heap32[index + 1] = Math.floor((clientY - rect.top) * 480 / rect.height);
    },
    // Where the picture is, in the page's CSS pixels.
    pictureRect() {
      return { ...rect };
    },
    // The editor's picture, 640 x 480, as shown.
    frameCanvas() {
      return frame;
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
        lines.textContent = "figedit has ended. The drawing is kept in this browser.\n";
      } else if (code === 71) {
        lines.textContent = "figedit ran out of memory and has ended (exit code 71).\n";
      } else if (code === 255) {
        lines.textContent = "figedit was stopped by Ctrl+Break (exit code 255).\n";
      } else {
        lines.textContent += "(exit code " + code + ")\n";
      }
      showText();
      // A drawing that ran can go on; one that could not start can only be tried again.
      const ran = code === 0 || code === 71 || code === 255;
      document.getElementById("continue").hidden = !ran;
      after.hidden = false;
      document.getElementById(ran ? "continue" : "again").focus();
    },
    isEnded() {
      return ended;
    },
    // The editor met a full memory: the figure asked for was not added.
    outOfMemory() {
      notify("Out of memory: the browser gives figedit no more, so the figure was not added. " +
             "The drawing so far is kept; delete figures to make room.");
    },
    notify,
    // The program could not be fetched or started: said in place of "Loading figedit…".
    failedToLoad(reason) {
      if (ended) return;
      ended = true;
      lines.textContent = "figedit could not be loaded: " + reason + ".\n" +
          "Reload the page to try again; if it stays so, the page's files on the server are " +
          "missing or damaged (figedit.wasm must be served beside figedit.js).\n";
      showText();
    },
  };
})();

// After one visit the page works offline, and can be installed.
if ("serviceWorker" in navigator && window.isSecureContext) {
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch(() => {
      // No offline copy; the page works as it is.
    });
  });
}

var Module = {
  // Nothing to print: the editor has no log.
  print() {},
  printErr(text) {
    console.error(text);
  },
  // figedit.wasm missing, cut or not a program: the page says so rather than loading forever.
  onAbort(what) {
    if (!Module.calledRun) {
      figeditPage.failedToLoad("figedit.wasm is missing or broken (" + String(what) + ")");
    }
  },
};
