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
  // The key list's width beside the picture, and the least room it goes in.
  const HELP_WIDTH = 390, HELP_MIN_WIDTH = 240, HELP_MIN_HEIGHT = 150;
  let helpByItself = false;  // opened by the page on a first visit, not by the visitor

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
  // screen's line up; the picture sits in the part that the bar and the pad leave free. The
  // key list goes in what the picture leaves of that part, beside it or under it: the
  // picture is never made smaller (nor blurred) for it. Where neither leaves room, a list
  // the visitor asked for lies over the picture; one opened by itself on a first visit
  // stays closed and the page says where it is.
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
    const right = padBeside ? keys.left : cssW;
    let aw = Math.max(1, Math.floor(right * ratio));
    const ah = Math.max(1, bottom - top);
    const p = placement(aw, ah, ratio);
    let below = false;
    if (shown(help)) {
      const freeRight = (aw - p.w) / ratio;
      const freeBelow = (ah - p.h) / ratio;
      const s = help.style;
      if (freeRight >= HELP_MIN_WIDTH) {
        const w = Math.min(freeRight, HELP_WIDTH);
        aw -= Math.floor(w * ratio);
        Object.assign(s, { left: right - w + "px", width: w + "px", right: "auto",
                           top: top / ratio + "px", bottom: cssH - bottom / ratio + "px",
                           height: "auto" });
        help.dataset.place = "beside";
      } else if (freeBelow >= HELP_MIN_HEIGHT) {
        below = true;
        Object.assign(s, { left: "0px", width: right + "px", right: "auto",
                           top: Math.ceil((top + p.h) / ratio * 64) / 64 + "px",
                           bottom: cssH - bottom / ratio + "px",
                           height: "auto" });
        help.dataset.place = "below";
      } else if (helpByItself) {
        help.hidden = true;
        helpByItself = false;
        notify("The keys and the mouse: the Help button or F1.", 6);
      } else {
        for (const k of ["left", "width", "right", "top", "bottom", "height"]) s[k] = "";
        help.dataset.place = "over";
      }
    }
    place = {
      x: Math.floor((aw - p.w) / 2),
      y: below ? top : top + Math.floor((ah - p.h) / 2),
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
    helpByItself = false;
    if (remember) storageSet("figedit.help", open ? "open" : "closed");
    if (context) fit();
  }
  setHelp(storageGet("figedit.help") !== "closed", false);
  helpByItself = !help.hidden && storageGet("figedit.help") === null;

  // ---- keys on the screen: shown on a touch screen, and with the Keys button

  const touchScreen = window.matchMedia("(any-pointer: coarse)").matches &&
                      navigator.maxTouchPoints > 0;
  pad.hidden = !touchScreen;
  document.documentElement.classList.toggle("touch", touchScreen);

  // A key as the keyboard gives it, through the same path.
  function sendKey(key, code, ctrlKey) {
    window.dispatchEvent(new KeyboardEvent("keydown", { key, code, ctrlKey, bubbles: true,
                                                        cancelable: true }));
  }

  function codeOf(key) {
    if (key.length === 1 && key >= "a" && key <= "z") return "Key" + key.toUpperCase();
    return key;
  }

  function press(button) {
    const key = button.dataset.key;
    sendKey(key, button.dataset.code ?? codeOf(key), button.dataset.ctrl === "1");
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
    press(button);
    stopRepeat();
    const again = (delay) => {
      repeat = setTimeout(() => {
        press(button);
        again(60);
      }, delay);
    };
    again(450);
  });
  // Enter or Space on a pad key that has the focus (F6, Tab) presses it once.
  pad.addEventListener("click", (e) => {
    const button = e.target.closest("button[data-key]");
    if (button && e.detail === 0) press(button);
  });
  for (const type of ["pointerup", "pointercancel", "pointerleave"]) {
    pad.addEventListener(type, stopRepeat);
  }
  pad.addEventListener("contextmenu", (e) => e.preventDefault());

  // ---- the bar's buttons: a click takes no focus, so Space and Tab stay the editor's; from
  // the keyboard (F6, then Tab) Enter and Space press the one that has the focus, which keeps it.

  function onButton(id, action) {
    const button = typeof id === "string" ? document.getElementById(id) : id;
    button.addEventListener("mousedown", (e) => e.preventDefault());
    button.addEventListener("click", (e) => {
      const byKeyboard = e.detail === 0 && document.activeElement === button;
      if (!byKeyboard) button.blur();
      action(e);
    });
    return button;
  }
  onButton("help-button", () => setHelp(help.hidden, true));
  onButton("update-reload", async () => {
    await figeditDrawing.saveNow();
    location.reload();
  });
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

  // ---- the focus: the picture, where the editor takes every key, or the page's controls,
  // where keys are the page's (Tab moves, Enter and Space press). F6 goes from one part of
  // the page to the next (Shift+F6 back): the picture, the bar, the keys on the screen, the
  // key list, the drawings.

  const parts = [canvas, bar, pad, help, document.getElementById("drawings")];

  function focusables(part) {
    return [...part.querySelectorAll("button, input:not([type=file]), [tabindex]")]
        .filter((el) => !el.disabled && el.getClientRects().length > 0);
  }

  function partOf(element) {
    return parts.findIndex((part) => part === element || part.contains(element));
  }

  function moveFocus(step) {
    const here = Math.max(0, partOf(document.activeElement));
    for (let i = 1; i <= parts.length; i++) {
      const part = parts[(here + step * i + parts.length * i) % parts.length];
      if (part === canvas) {
        if (!canvas.hidden) {
          canvas.focus({ preventScroll: true });
          return;
        }
        continue;
      }
      const first = shown(part) ? focusables(part)[0] : undefined;
      if (first) {
        first.focus({ preventScroll: true });
        return;
      }
    }
  }

  // Keys on a control of the page, F1, F6, and Esc where it closes something, never reach
  // the editor. Registered before the editor's own key listener, so they stop before it.
  const sharePanel = document.getElementById("share");
  window.addEventListener("keydown", (e) => {
    if (e.key === "F6") {
      e.preventDefault();
      e.stopImmediatePropagation();
      moveFocus(e.shiftKey ? -1 : 1);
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
      return;
    }
    const target = e.target;
    if (target instanceof Element && target !== canvas && target !== document.body &&
        target !== document.documentElement) {
      // A button or a field of the page: its keys are its own; Esc goes back to the picture.
      e.stopImmediatePropagation();
      if (e.key === "Escape" && !(target instanceof HTMLInputElement && target.value !== "" &&
                                  !target.readOnly)) {
        e.preventDefault();
        if (!canvas.hidden) canvas.focus({ preventScroll: true });
      }
    }
  }, true);

  // The pointer shows over the margins and the controls; over the picture the editor draws
  // its own.
  function pointerShape(e) {
    const over = e.clientX >= rect.left && e.clientX < rect.left + rect.width &&
                 e.clientY >= rect.top && e.clientY < rect.top + rect.height;
    canvas.style.cursor = over ? "none" : "default";
  }
  canvas.addEventListener("mousemove", pointerShape);
  // A press on the picture gives it the focus back (the editor's handler keeps the browser's
  // own from doing so).
  canvas.addEventListener("pointerdown", () => canvas.focus({ preventScroll: true }));
  canvas.addEventListener("mouseenter", pointerShape);

  // ---- the pointer: the editor pixel under it

  // Exact page coordinates of the latest mouse event and of each touch, which emscripten
  // hands over cut to whole CSS pixels. Registered before the editor's listeners (capture on
  // the window), so they are here when its handler asks.
  let lastMouse = null;
  const touches = new Map();
  const snaps = new Map();  // per touch, the editor pixels its start was moved by
  let pointerAt = [-100, -100];  // where the editor last drew its pointer
  for (const type of ["mousedown", "mousemove", "mouseup"]) {
    window.addEventListener(type, (e) => { lastMouse = { x: e.clientX, y: e.clientY }; }, true);
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    window.addEventListener(type, (e) => {
      for (const t of e.changedTouches) touches.set(t.identifier, { x: t.clientX, y: t.clientY });
    }, { capture: true, passive: true });
  }
  for (const type of ["touchend", "touchcancel"]) {
    // After the editor's handler has read them.
    window.addEventListener(type, (e) => {
      for (const t of e.changedTouches) {
        touches.delete(t.identifier);
        snaps.delete(t.identifier);
      }
    }, { passive: true });
  }

  // The editor pixel shown at the device pixel under the page point (x, y): draw() shows
  // editor pixel floor(d * 640 / w) at device pixel d of the picture. Scaled down, where a
  // device pixel shows a blend of several, the one whose area holds the point.
  function editorPixel(x, y) {
    const ratio = window.devicePixelRatio || 1;
    const at = (v) => (place.smooth ? v * ratio : Math.floor(v * ratio));
    const dx = at(x) - place.x;
    const dy = at(y) - place.y;
    return [Math.floor(dx * 640 / place.w), Math.floor(dy * 480 / place.h)];
  }

  // A finger's reach, in CSS pixels: a tap this near an outline means the outline.
  const FINGER_REACH = 12;

  // How far a tap at editor pixel (ex, ey) is moved: onto the nearest pixel of a drawn
  // outline within a finger's reach (the most common colour is the background; the editor's
  // own pointer, a 9 x 9 square still where the last tap was, is not an outline). The
  // editor's own rule of what a click picks then decides, from there.
  function snapOffset(ex, ey) {
    if (!frameContext || ex < 0 || ey < 0 || ex >= 640 || ey >= 480) return [0, 0];
    const reach = FINGER_REACH * 640 / rect.width;
    const r = Math.ceil(reach);
    const data = frameContext.getImageData(0, 0, 640, 480).data;
    const rgb = (i) => (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    const counts = new Map();
    for (let i = 0; i < 640 * 480; i += 7) counts.set(rgb(i), (counts.get(rgb(i)) ?? 0) + 1);
    let background = 0;
    let most = -1;
    for (const [colour, n] of counts) {
      if (n > most) {
        most = n;
        background = colour;
      }
    }
    // A tap the editor's own rule already reaches (an outline within 5 pixels) stays where
    // the finger is.
    const near = 5;
    for (let y = Math.max(0, ey - near); y <= Math.min(479, ey + near); y++) {
      for (let x = Math.max(0, ex - near); x <= Math.min(639, ex + near); x++) {
        if (Math.max(Math.abs(x - pointerAt[0]), Math.abs(y - pointerAt[1])) === 4) continue;
        if (rgb(y * 640 + x) !== background) return [0, 0];
      }
    }
    let best = null;
    let bestDistance = reach * reach;
    for (let y = Math.max(0, ey - r); y <= Math.min(479, ey + r); y++) {
      for (let x = Math.max(0, ex - r); x <= Math.min(639, ex + r); x++) {
        const d = (x - ex) * (x - ex) + (y - ey) * (y - ey);
        if (d > bestDistance || (best !== null && d === bestDistance)) continue;
        if (Math.max(Math.abs(x - pointerAt[0]), Math.abs(y - pointerAt[1])) === 4) continue;
        if (rgb(y * 640 + x) === background) continue;
        best = [x - ex, y - ey];
        bestDistance = d;
      }
    }
    return best ?? [0, 0];
  }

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
      if (partOf(document.activeElement) <= 0) canvas.focus({ preventScroll: true });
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
    // The event's whole coordinates (touch -1 for the mouse, else the touch's identifier)
    // are taken at their exact value where the page saw it; `start` for a touch that has just
    // begun, which may be moved onto the outline the finger most likely meant.
    toScreen(clientX, clientY, heap32, index, touch = -1, start = 0) {
      const exact = touch >= 0 ? touches.get(touch) : lastMouse;
      let x = clientX;
      let y = clientY;
      if (exact && Math.trunc(exact.x) === clientX && Math.trunc(exact.y) === clientY) {
        x = exact.x;
        y = exact.y;
      }
      let [ex, ey] = editorPixel(x, y);
      if (touch >= 0) {
        if (start) snaps.set(touch, snapOffset(ex, ey));
        const [sx, sy] = snaps.get(touch) ?? [0, 0];
        ex += sx;
        ey += sy;
      }
      pointerAt = [ex, ey];
      heap32[index] = ex;
      heap32[index + 1] = ey;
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
    onButton,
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
    // A page that a service worker already served and that another one takes over: a new
    // build has been fetched whole, and a reload shows it.
    const served = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (served) document.getElementById("update").hidden = false;
    });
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
