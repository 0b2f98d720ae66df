//# allFunctionsCalledOnLoad
// Brindlewick's page: draws what the program (brindlewick.wasm, src/web) asks for and hands
// it the page's events. Every decision is the program's; this script only shows and asks.
// Nothing here runs between events: no animation loop, no polling (except a game
// controller's, while one is connected).
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const W = 540, H = 358;                       // the handheld's own pixels
  const WINDOWS = ['launcher', 'Form1', 'about']; // the program's ShellWindow order
  const MAX_PICTURE_SCALE = 8;                   // the pictures drawn from vector art come at 1x to 8x
  const LONG_PRESS_MS = 500;
  const PAD_POLL_MS = 10;
  const fromFile = location.protocol === 'file:';
  const params = new URLSearchParams(location.search);

  function plainSentence(text) {
    const p = $('unsupported');
    p.textContent = text;
    p.hidden = false;
    $('launcher').hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    plainSentence('Brindlewick needs a browser that runs WebAssembly: any current Firefox, Chrome, Edge or Safari does.');
    return;
  }

  let program = null;   // the module, once loaded
  let texts = null;

  // ---- The five sounds: fetched and decoded while the launcher is up ----------------------
  const SOUND_FILES = ['Start', 'Shoot', 'Enemy', 'Miss', 'Over'].map((n) => `./SOUND/${n}.wav`);
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  const webAudio = !fromFile && !!AudioContextClass && typeof AudioBuffer === 'function';

  function fetchAndDecode(file) {
    return fetch(file).then((r) => (r.ok ? r.arrayBuffer() : null))
      .then((bytes) => (bytes ? decodeWav(bytes) : null), () => null);
  }

  // A PCM WAV (8 or 16 bits, one or two channels) as an AudioBuffer; null when it is not
  // one or is cut off, as the desktop's loader gives a null sample. A buffer belongs to no
  // context: it is made before the one that plays it.
  function decodeWav(bytes) {
    const v = new DataView(bytes);
    const tag = (at) => String.fromCharCode(v.getUint8(at), v.getUint8(at + 1), v.getUint8(at + 2), v.getUint8(at + 3));
    if (bytes.byteLength < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
    let fmt = null;
    for (let at = 12; at + 8 <= bytes.byteLength;) {
      const id = tag(at), size = v.getUint32(at + 4, true), body = at + 8;
      if (id === 'fmt ') {
        if (size < 16 || body + 16 > bytes.byteLength) return null;
        fmt = { format: v.getUint16(body, true), channels: v.getUint16(body + 2, true),
                rate: v.getUint32(body + 4, true), bits: v.getUint16(body + 14, true) };
      } else if (id === 'data') {
        if (!fmt || fmt.format !== 1 || (fmt.bits !== 8 && fmt.bits !== 16) ||
            fmt.channels < 1 || fmt.channels > 2 || fmt.rate < 3000 || fmt.rate > 192000) return null;
        if (body + size > bytes.byteLength) return null;  // cut off
        const frameBytes = (fmt.bits / 8) * fmt.channels;
        const frames = Math.floor(size / frameBytes);
        if (frames === 0) return null;
        const buffer = new AudioBuffer({ numberOfChannels: fmt.channels, length: frames, sampleRate: fmt.rate });
        for (let c = 0; c < fmt.channels; ++c) {
          const out = buffer.getChannelData(c);
          for (let i = 0; i < frames; ++i) {
            const p = body + i * frameBytes + c * (fmt.bits / 8);
            out[i] = fmt.bits === 16 ? v.getInt16(p, true) / 32768 : (v.getUint8(p) - 128) / 128;
          }
        }
        return buffer;
      }
      at = body + size + (size & 1);
    }
    return null;
  }

  // One AudioContext for the game's sounds and the beep, made while the launcher is up. A
  // browser keeps it suspended until a gesture lets it run: PLAY's click resumes it.
  let audioContext = null;
  function makeAudioContext() {
    if (!webAudio || audioContext) return;
    audioContext = new AudioContextClass();
    // A browser that lets it start at once (headless) waits for PLAY like any other.
    audioContext.suspend().catch(() => {});
  }
  function runAudio() {
    makeAudioContext();
    if (audioContext && audioContext.state !== 'running') audioContext.resume().catch(() => {});
  }

  // The sound library's page side (src/web/web_sound_library.cpp). PLAY never waits for a
  // download: a sound still coming gets its handle at once and plays from the moment it is
  // decoded; a sound known to be missing or damaged gets none, as on the desktop.
  const sound = {
    opened: false,
    silent: false,
    decoded: new Map(),  // file -> AudioBuffer, or null when it is missing or damaged
    coming: new Map(),   // file -> the promise of its buffer, until it is decoded
    prepared: false,
    buffers: new Map(),  // id -> AudioBuffer, or null while it is still coming
    next: 1,
    // While the launcher is up: the context, and the five files fetched and decoded.
    prepare() {
      if (this.prepared) return;
      this.prepared = true;
      makeAudioContext();
      if (!webAudio) return;
      beepTone = beepTone || makeBeepTone();
      for (const f of SOUND_FILES)
        this.coming.set(f, fetchAndDecode(f).then((b) => {
          this.decoded.set(f, b);
          this.coming.delete(f);
          return b;
        }));
    },
    // Called from PLAY's click: the user's gesture lets the AudioContext run.
    open() {
      if (!webAudio) {
        this.silent = true;
        console.info(fromFile ? 'Brindlewick plays silently: sounds need the page served over http(s), not opened from a file.'
                              : 'Brindlewick plays silently: this browser has no Web Audio.');
        return true;
      }
      this.prepare();
      this.opened = true;
      runAudio();
      return true;
    },
    load(name) {
      if (this.silent) return this.next++;
      const id = this.next;
      if (this.decoded.has(name)) {
        const buffer = this.decoded.get(name);
        if (!buffer) return 0;
        this.buffers.set(id, buffer);
      } else if (this.coming.has(name)) {
        this.buffers.set(id, null);
        this.coming.get(name).then((buffer) => {
          if (!this.buffers.has(id)) return;  // freed meanwhile
          if (buffer) this.buffers.set(id, buffer);
          else console.warn(`Brindlewick plays without ${name}: it turned out missing or damaged after PLAY.`);
        });
      } else return 0;
      return this.next++;
    },
    // A sound asked for before the browser lets the context run (Firefox takes up to 1.6 s
    // after PLAY) is dropped, as the desktop drops what it cannot play in time: started on
    // a suspended context it would wait and sound late, all at once with the others.
    play(id) {
      const buffer = this.buffers.get(id);
      if (!buffer || !audioContext || audioContext.state !== 'running') return;  // not there (yet), or not running: silent
      const source = audioContext.createBufferSource();
      source.buffer = buffer;
      source.connect(audioContext.destination);
      source.start();
    },
    free(id) { this.buffers.delete(id); },
    running: () => !!audioContext && audioContext.state === 'running',
    close() {
      this.buffers.clear();
      this.opened = false;
      if (audioContext) audioContext.suspend().catch(() => {});
    },
    // A browser that kept the context suspended lets it run at the next gesture.
    wake() {
      if (this.opened) runAudio();
    },
  };

  // The system beep: a short tone of its own, as the desktop's bell is not the game's sound.
  // Made as a buffer while the launcher is up, so that a box's beep costs no more than a
  // sound of the game.
  let beepTone = null;
  function makeBeepTone() {
    const rate = 22050, length = Math.round(rate * 0.2);
    const tone = new AudioBuffer({ numberOfChannels: 1, length, sampleRate: rate });
    const out = tone.getChannelData(0);
    for (let i = 0; i < length; ++i) {
      const t = i / rate;
      // Up from silence in 10 ms, down again by 180 ms, both exponential.
      const level = t < 0.01 ? 0.0001 * 1500 ** (t / 0.01) : 0.15 * (0.0001 / 0.15) ** Math.min(1, (t - 0.01) / 0.17);
      out[i] = level * Math.sin(2 * Math.PI * 800 * t);
    }
    return tone;
  }

  function beep() {
    if (!webAudio) return;
    runAudio();
    beepTone = beepTone || makeBeepTone();
    const source = audioContext.createBufferSource();
    source.buffer = beepTone;
    source.connect(audioContext.destination);
    source.start();
  }

  // ---- The settings text in localStorage ---------------------------------------------------
  const store = {
    read(key) {
      try { return localStorage.getItem(key) || ''; } catch (e) {
        console.warn('Brindlewick cannot read its settings:', e.message);
        return '';
      }
    },
    keep(key, text) {
      try { localStorage.setItem(key, text); return true; } catch (e) {
        console.warn('Brindlewick cannot keep its settings:', e && e.message);
        return false;
      }
    },
    // Whether `bytes` more would be kept beside `key`: a write beside it, taken back at once.
    canKeep(key, bytes) {
      const probe = `${key}.probe`;
      try {
        localStorage.setItem(probe, 'x'.repeat(bytes));
        localStorage.removeItem(probe);
        return true;
      } catch (e) {
        console.warn('Brindlewick keeps its settings for this visit only:', e && e.message);
        return false;
      }
    },
  };

  // ---- The handheld's canvas ---------------------------------------------------------------
  const canvas = $('Form1');
  const ctx = canvas.getContext('2d');
  let scale = 0;          // device pixels per handheld pixel
  let pictureScale = 0;   // the scale of the pictures loaded
  let outline = null;     // the handheld's outline at `scale`, in device pixels
  let outlineRects = [];
  // `outline`: how much of each pixel the body covers, above 1x, where the outline's
  // rectangles would be a stair; it takes no part in where the pointer is.
  const pictures = { body: null, buttons: [], segments: [], outline: null, scale: 0 };
  let picturesWanted = 0;
  let repaintWhenLoaded = false;

  function loadImage(url) {
    const image = new Image();
    image.src = url;
    return image.decode().then(() => image);
  }
  const scaled = (name, s) => `pictures/${name}${s === 1 ? '' : `@${s}x`}.jpg`;

  let segmentsLoaded = null;
  function loadPictures(s) {
    picturesWanted = s;
    const names = program.pictureNames();
    if (!segmentsLoaded)
      segmentsLoaded = Promise.all(names.segments.map((n) => (n ? loadImage(`pictures/${n}.bmp`) : null)))
        .then((list) => { pictures.segments = list; });
    return Promise.all([loadImage(scaled('Im_Base', s)),
                        Promise.all(names.buttons.map((n) => loadImage(scaled(n, s)))),
                        s === 1 ? null : loadImage(`pictures/Outline@${s}x.png`), segmentsLoaded])
      .then(([body, buttons, outlineCoverage]) => {
        if (picturesWanted !== s) return;  // a later scale was asked for meanwhile
        pictures.body = body;
        pictures.buttons = buttons;
        pictures.outline = outlineCoverage;
        pictures.scale = s;
        if (repaintWhenLoaded) {
          repaintWhenLoaded = false;
          program.viewportChanged(true);
        }
        cacheForOffline();
      }, (e) => console.error('Brindlewick cannot load its pictures:', e));
  }

  function picturesReady() { return pictures.body && pictures.scale === pictureScale; }

  // Draws the rectangles the program repainted: for each, its place and count, then each
  // picture as kind (0 body, 1 button, 2 segment), index, picture, place.
  function paint(ops) {
    if (!picturesReady()) { repaintWhenLoaded = true; return; }
    const n = scale, ps = pictures.scale;
    for (let i = 0; i < ops.length;) {
      const l = ops[i], t = ops[i + 1], w = ops[i + 2], h = ops[i + 3], count = ops[i + 4];
      i += 5;
      ctx.save();
      ctx.beginPath();
      ctx.rect(l * n, t * n, w * n, h * n);
      ctx.clip();
      ctx.clip(outline);
      for (let k = 0; k < count; ++k, i += 7) {
        const kind = ops[i], index = ops[i + 1], picture = ops[i + 2];
        const x = ops[i + 3], y = ops[i + 4], pw = ops[i + 5], ph = ops[i + 6];
        if (kind === 2) {
          // 1-bit pictures: black shows, white leaves the body; N x N blocks, never smoothed.
          ctx.imageSmoothingEnabled = false;
          ctx.globalCompositeOperation = 'multiply';
          ctx.drawImage(pictures.segments[picture], x * n, y * n, pw * n, ph * n);
          ctx.globalCompositeOperation = 'source-over';
        } else {
          // Drawn at its own size unless the screen wants more than the largest picture.
          ctx.imageSmoothingEnabled = ps !== n;
          ctx.imageSmoothingQuality = 'high';
          if (kind === 0) ctx.drawImage(pictures.body, x * ps, y * ps, pw * ps, ph * ps, x * n, y * n, pw * n, ph * n);
          else ctx.drawImage(pictures.buttons[index], x * n, y * n, pw * n, ph * n);
        }
      }
      if (pictures.outline) {
        // The body's edge pixels keep as much of themselves as the smooth outline covers.
        ctx.imageSmoothingEnabled = ps !== n;
        ctx.globalCompositeOperation = 'destination-in';
        ctx.drawImage(pictures.outline, l * ps, t * ps, w * ps, h * ps, l * n, t * n, w * n, h * n);
      }
      ctx.restore();
    }
    if (window.bwPainted) window.bwPainted();  // tests and the bench watch paints
  }

  // The viewport in device pixels, read at each resize only: reading it costs a layout.
  let viewport = [0, 0];
  function measureViewport() {
    const dpr = window.devicePixelRatio || 1;
    viewport = [Math.round(document.documentElement.clientWidth * dpr),
                Math.round(document.documentElement.clientHeight * dpr)];
  }

  // The largest whole number of device pixels per pixel that fits the viewport (at least 1);
  // the canvas holds exactly that many device pixels, so the browser never resamples it.
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    measureViewport();
    const [vw, vh] = viewport;
    const n = Math.max(1, Math.floor(Math.min(vw / W, vh / H)));
    const rescaled = n !== scale;
    if (rescaled) {
      scale = n;
      canvas.width = W * n;
      canvas.height = H * n;
      outline = new Path2D();
      for (const [l, t, w, h] of outlineRects) outline.rect(l * n, t * n, w * n, h * n);
      const wanted = Math.min(n, MAX_PICTURE_SCALE);
      if (wanted !== pictureScale) {
        pictureScale = wanted;
        loadPictures(wanted);
      }
    }
    program.viewportChanged(rescaled);
  }

  // A pointer's place in the handheld's pixels, and whether it lies inside the outline.
  function handheldPoint(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * W) / r.width);
    const y = Math.floor(((e.clientY - r.top) * H) / r.height);
    return { x, y, inside: outline !== null && ctx.isPointInPath(outline, (x + 0.5) * scale, (y + 0.5) * scale) };
  }

  // ---- Which window has the keyboard ---------------------------------------------------------
  let focused = null;   // 'Form1' or 'about'
  let menuOpen = false;
  const boxes = [];     // open boxes, topmost last
  let ended = false;
  let active = false;

  function updateActive() {
    const now = !ended && !canvas.hidden && focused === 'Form1' && boxes.length === 0 && !menuOpen &&
                document.hasFocus();
    if (now !== active) {
      active = now;
      program.setActive(now);
    }
  }

  function focusWindow(name) {
    focused = name;
    $('about').style.zIndex = name === 'about' ? 10 : 5;
    updateActive();
  }

  // ---- The page side of the program's front end (src/web/web_page.cpp) -----------------------
  const page = {
    sound,
    store,
    selectSound(index) { $('CB_Sound').selectedIndex = index; },
    setPlayEnabled(enabled) { $('Puls_Play').disabled = !enabled; },
    show(window) {
      const name = WINDOWS[window];
      if (name === 'about') showAbout();
      $(name).hidden = false;
      if (name !== 'launcher') focusWindow(name);
    },
    hide(window) {
      $(WINDOWS[window]).hidden = true;
      updateActive();
    },
    viewport() { return viewport; },
    handheldSize() { return [W * scale, H * scale]; },
    // The canvas stands at whole CSS pixels, the rest of its place a translation: Chromium
    // shifts a box at 95.5 px (191 device pixels at a ratio of 2) by half a pixel. A size
    // between the layout's units (1/64 px: 572.8 px, 716 device pixels at 1.25) would blend
    // its edge rows: there it is laid out at a CSS pixel a device pixel and scaled down.
    place(left, top) {
      const dpr = window.devicePixelRatio || 1;
      const [width, height] = [W * scale, H * scale];
      const laidOut = [width, height].every((v) => Number.isInteger((v / dpr) * 64));
      const size = laidOut ? dpr : 1;
      const [x, y] = [left / dpr, top / dpr];
      Object.assign(canvas.style, {
        left: `${Math.floor(x)}px`, top: `${Math.floor(y)}px`, width: `${width / size}px`, height: `${height / size}px`,
        transform: `translate(${x - Math.floor(x)}px, ${y - Math.floor(y)}px)${laidOut ? '' : ` scale(${1 / dpr})`}`,
      });
    },
    box: showBox,
    beep,
    openDocument(name) { window.open(name, '_blank', 'noopener'); },
    openLink(url) {
      if (url.startsWith('mailto:')) location.href = url;
      else window.open(url, '_blank', 'noopener');
    },
    end(status) {
      ended = true;
      for (const id of ['launcher', 'Form1', 'about', 'menu']) $(id).hidden = true;
      for (const b of boxes.splice(0)) b.remove();
      stopPads();
      updateActive();
      if (status !== 0) console.info(`Brindlewick ended with status ${status}.`);
      $('ended').hidden = false;
    },
    paint,
  };

  // ---- Modal boxes ---------------------------------------------------------------------------
  // Parsed once, while the launcher is up; each box is a copy.
  const boxTemplate = document.createElement('template');
  boxTemplate.innerHTML = '<div class="modal"><div class="window" role="alertdialog" aria-modal="true"><div class="caption"></div>' +
    '<div class="body"><div class="text"></div></div><div class="buttons"><button type="button">OK</button></div></div></div>';

  function showBox(kind, id, caption, text) {
    const modal = boxTemplate.content.firstElementChild.cloneNode(true);
    modal.querySelector('.caption').textContent = caption;
    modal.querySelector('.text').textContent = text;
    if (kind === 1) {
      const icon = document.createElement('div');
      icon.className = 'icon';
      icon.textContent = '\u2715';
      modal.querySelector('.body').prepend(icon);
    }
    const ok = modal.querySelector('button');
    ok.addEventListener('click', () => {
      const at = boxes.indexOf(modal);
      if (at < 0) return;
      boxes.splice(at, 1);
      modal.remove();
      if (boxes.length) boxes[boxes.length - 1].querySelector('button').focus();
      updateActive();
      program.boxClosed(id);
    });
    boxes.push(modal);  // modal from now on: the handheld's keys wait
    updateActive();
    // A box comes up once the window under it stands on the screen, as on the desktop: the
    // handheld that PLAY shows gets its first frame without waiting for the box's layout.
    afterNextFrame(() => {
      if (!boxes.includes(modal)) return;  // gone meanwhile (the program ended)
      $('boxes').append(modal);
      ok.focus({ preventScroll: true });
    });
  }

  const afterNextFrame = (then) => requestAnimationFrame(() => setTimeout(then, 0));

  // ---- The launcher -------------------------------------------------------------------------
  const srcset = (name) => [1, 2, 3, 4].map((s) => `${scaled(name, s)} ${s}x`).join(', ');

  // The launcher is the page's own HTML, painted before the program loads; here it gets
  // its handlers. A choice made before the program started is made again now.
  function buildLauncher() {
    const list = $('CB_Sound');
    list.addEventListener('change', () => program.soundChange(list.selectedIndex));
    // Real links, opened by the program's own handlers.
    $('La_Http').addEventListener('click', (e) => { e.preventDefault(); program.linkClick(0); });
    $('La_Email').addEventListener('click', (e) => { e.preventDefault(); program.linkClick(1); });
    $('Puls_Play').addEventListener('click', () => program.playClick());
  }

  function replayEarlyChoice(index) {
    if (index < 0) return;
    $('CB_Sound').selectedIndex = index;
    program.soundChange(index);
  }

  // ---- The about window ------------------------------------------------------------------------
  const ABOUT_PLACES = [[[13, 104, 67], [152, 104, 109]], [[13, 128, 81], [160, 128, 101]],
                        [[13, 152, 89], [160, 152, 101]], [[13, 176, 120], [136, 176, 125]],
                        [[13, 200, 50], [168, 200, 93]]];
  let aboutBuilt = false;
  function showAbout() {
    if (aboutBuilt) return;
    aboutBuilt = true;
    $('about-caption').textContent = texts.aboutCaption;
    $('Im_Foto').srcset = srcset('Im_Foto');
    $('Im_Foto').src = scaled('Im_Foto', 1);
    const facts = $('about-facts');
    texts.aboutFacts.forEach(([caption, fact], i) => {
      for (const [text, [l, t, w], cls] of [[caption, ABOUT_PLACES[i][0], 'caption-text'], [fact, ABOUT_PLACES[i][1], 'fact']]) {
        const label = document.createElement('div');
        label.className = `label ${cls}`;
        label.textContent = text;
        Object.assign(label.style, { left: `${l}px`, top: `${t}px`, width: `${w}px`, height: '14px' });
        facts.append(label);
      }
    });
    $('about-close').addEventListener('click', () => { $('about').hidden = true; focusWindow('Form1'); });
    $('about').addEventListener('pointerdown', () => focusWindow('about'));
  }

  // ---- The right-click menu -----------------------------------------------------------------
  let menuRows = null;
  let menuCurrent = -1;
  // An entry is chosen by a press that began on the menu: the finger of a long press lifts
  // where an entry has just appeared under it, and that lift chooses nothing.
  let menuPressed = false;

  function buildMenu() {
    menuRows = program.menu();
    const menu = $('menu');
    menuRows.forEach((row, i) => {
      const el = document.createElement('div');
      if (row.separator) { el.className = 'separator'; menu.append(el); return; }
      el.className = `item${row.isDefault ? ' default' : ''}${row.enabled ? '' : ' disabled'}`;
      el.setAttribute('role', 'menuitem');
      el.dataset.row = i;
      if (!row.enabled) el.setAttribute('aria-disabled', 'true');
      const caption = document.createElement('span');
      // '&' marks the access key, shown underlined.
      const amp = row.caption.indexOf('&');
      if (amp >= 0) {
        caption.append(row.caption.slice(0, amp));
        const u = document.createElement('u');
        u.textContent = row.caption[amp + 1];
        caption.append(u, row.caption.slice(amp + 2));
        row.accessKey = row.caption[amp + 1].toLowerCase();
      } else caption.textContent = row.caption;
      const shortcut = document.createElement('span');
      shortcut.textContent = row.shortcut;
      el.append(caption, shortcut);
      el.addEventListener('pointerenter', () => setMenuCurrent(i));
      el.addEventListener('click', () => { if (menuPressed) chooseMenuRow(i); });
      menu.append(el);
    });
    // A press may come as a mouse event alone (WebKit's after a right button opened the menu).
    for (const type of ['pointerdown', 'mousedown']) menu.addEventListener(type, () => { menuPressed = true; });
  }

  function setMenuCurrent(i) {
    menuCurrent = i;
    for (const el of $('menu').querySelectorAll('.item')) el.classList.toggle('current', Number(el.dataset.row) === i);
  }

  function openMenu(clientX, clientY) {
    const menu = $('menu');
    program.menuOpened();
    menu.hidden = false;
    menuOpen = true;
    menuPressed = false;
    setMenuCurrent(-1);
    const x = Math.max(0, Math.min(clientX, innerWidth - menu.offsetWidth));
    const y = Math.max(0, Math.min(clientY, innerHeight - menu.offsetHeight));
    menu.style.left = `${x}px`;
    menu.style.top = `${y}px`;
    updateActive();
  }

  function closeMenu() {
    if (!menuOpen) return;
    $('menu').hidden = true;
    menuOpen = false;
    updateActive();
  }

  function chooseMenuRow(i) {
    if (!menuRows[i].enabled) return;  // a disabled entry does not react
    closeMenu();
    program.menuCommand(i);
  }

  function menuKeyDown(e) {
    e.preventDefault();
    const items = menuRows.map((r, i) => i).filter((i) => !menuRows[i].separator);
    const at = items.indexOf(menuCurrent);
    if (e.key === 'Escape') closeMenu();
    else if (e.key === 'ArrowDown') setMenuCurrent(items[(at + 1) % items.length]);
    else if (e.key === 'ArrowUp') setMenuCurrent(items[(at - 1 + items.length) % items.length]);
    else if (e.key === 'Enter' && menuCurrent >= 0) chooseMenuRow(menuCurrent);
    else {
      const row = menuRows.findIndex((r) => r.accessKey === e.key.toLowerCase());
      if (row >= 0) chooseMenuRow(row);
    }
  }

  // ---- Keys ------------------------------------------------------------------------------------
  const MENU_KEYS = new Set(['F1', 'F2', 'F3', 'F4', 'Escape']);
  // The browser's own use of these is suppressed while the handheld has the keyboard: Alt
  // opens no menu bar, the arrows scroll nothing.
  const HANDHELD_KEYS = new Set(['Control', 'Alt', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);

  function onKeyDown(e) {
    sound.wake();
    if (boxes.length) {
      if (e.key === 'Escape') { e.preventDefault(); boxes[boxes.length - 1].querySelector('button').click(); }
      return;
    }
    if (menuOpen) { menuKeyDown(e); return; }
    if (!active) return;
    if (MENU_KEYS.has(e.key) || HANDHELD_KEYS.has(e.key)) e.preventDefault();
    if (MENU_KEYS.has(e.key) && !e.repeat && program.menuKey(e.key)) return;
    program.keyDown(e.key);
  }

  function onKeyUp(e) {
    if (!active || boxes.length || menuOpen) return;
    if (MENU_KEYS.has(e.key) || HANDHELD_KEYS.has(e.key)) e.preventDefault();
    program.keyUp(e.key);
  }

  // ---- Mouse and touch -------------------------------------------------------------------------
  let longPress = 0;
  let longPressAt = null;
  let lastPointerType = 'mouse';

  function cancelLongPress() {
    if (longPress) clearTimeout(longPress);
    longPress = 0;
    longPressAt = null;
  }

  function onPointerDown(e) {
    lastPointerType = e.pointerType;
    sound.wake();
    if (menuOpen) closeMenu();
    focusWindow('Form1');
    if (e.pointerType !== 'touch') return;  // the mouse and a pen come as mouse events
    e.preventDefault();
    const p = handheldPoint(e);
    if (!p.inside) return;
    canvas.setPointerCapture(e.pointerId);
    if (program.touchDown(e.pointerId, p.x, p.y)) return;
    cancelLongPress();
    longPressAt = { id: e.pointerId, x: e.clientX, y: e.clientY };
    longPress = setTimeout(() => {
      const at = longPressAt;
      cancelLongPress();
      if (at) openMenu(at.x, at.y);
    }, LONG_PRESS_MS);
  }

  function onPointerMove(e) {
    if (longPressAt && longPressAt.id === e.pointerId &&
        Math.hypot(e.clientX - longPressAt.x, e.clientY - longPressAt.y) > 10) cancelLongPress();
  }

  function onPointerUp(e) {
    if (e.pointerType !== 'touch') return;
    if (longPressAt && longPressAt.id === e.pointerId) cancelLongPress();
    program.touchUp(e.pointerId);
  }

  let mouseHeld = false;
  function onMouseDown(e) {
    const p = handheldPoint(e);
    if (!p.inside) return;
    e.preventDefault();
    mouseHeld = true;
    program.pointerDown(p.x, p.y, e.button);
  }

  function onMouseUp(e) {
    if (!mouseHeld) return;
    mouseHeld = e.buttons !== 0;
    program.pointerUp(e.button, mouseHeld);
  }

  function onMouseMove(e) {
    if (e.buttons) return;
    const p = handheldPoint(e);
    const found = p.inside ? program.hover(p.x, p.y) : { hint: '', cursor: 'default' };
    if (canvas.title !== found.hint) canvas.title = found.hint;
    if (canvas.style.cursor !== found.cursor) canvas.style.cursor = found.cursor;
  }

  function onContextMenu(e) {
    e.preventDefault();
    if (lastPointerType === 'touch') return;  // a long press opens it on a touch screen
    const p = handheldPoint(e);
    if (p.inside) {
      mouseHeld = false;
      openMenu(e.clientX, e.clientY);
    }
  }

  // ---- Game controllers: read only while one is connected --------------------------------------
  // The standard mapping's buttons, in the order of the program's PadInput.
  const PAD_BUTTONS = [14, 15, 0, 1, 9, 8, 3];  // d-pad left, right, south, east, start, back, north
  const pads = new Map();  // index -> what was last read
  let padTimer = 0;
  const padsIgnored = new Set();

  function onPadConnected(e) {
    const gp = e.gamepad;
    if (gp.mapping !== 'standard') {
      if (!padsIgnored.has(gp.id)) console.info(`Game controller "${gp.id}" ignored: the browser knows no button mapping for it.`);
      padsIgnored.add(gp.id);
      return;
    }
    pads.set(gp.index, { buttons: PAD_BUTTONS.map(() => false), stick: 0 });
    if (!padTimer) padTimer = setTimeout(pollPads, PAD_POLL_MS);
  }

  function onPadDisconnected(e) {
    if (!pads.delete(e.gamepad.index)) return;
    program.padRemoved(e.gamepad.index);
  }

  function pollPads() {
    padTimer = 0;
    for (const gp of navigator.getGamepads ? navigator.getGamepads() : []) {
      const last = gp && pads.get(gp.index);
      if (!last) continue;
      PAD_BUTTONS.forEach((b, input) => {
        const down = !!(gp.buttons[b] && gp.buttons[b].pressed);
        if (down !== last.buttons[input]) {
          last.buttons[input] = down;
          program.padInput(gp.index, input, down);
        }
      });
      const stick = Math.max(-32768, Math.min(32767, Math.round((gp.axes[0] || 0) * 32767)));
      if (stick !== last.stick) {
        last.stick = stick;
        program.padStick(gp.index, stick);
      }
    }
    if (pads.size && !ended) padTimer = setTimeout(pollPads, PAD_POLL_MS);
  }

  function stopPads() {
    if (padTimer) clearTimeout(padTimer);
    padTimer = 0;
  }

  // ---- Offline: the service worker keeps the site, and the pictures this screen uses ----------
  function cacheForOffline() {
    if (!('serviceWorker' in navigator) || fromFile) return;
    navigator.serviceWorker.ready.then((registration) => {
      const used = performance.getEntriesByType('resource').map((r) => r.name)
        .filter((url) => url.includes('/pictures/'));
      if (registration.active) registration.active.postMessage({ cache: used });
    }).catch(() => {});
  }

  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || fromFile || params.has('no-sw')) return;
    navigator.serviceWorker.register('sw.js').then(() => cacheForOffline(),
      (e) => console.warn('Brindlewick works online only here:', e.message));
  }

  // ---- Start ------------------------------------------------------------------------------------
  function listen() {
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('keyup', onKeyUp);
    canvas.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('pointermove', onPointerMove);
    canvas.addEventListener('pointerup', onPointerUp);
    canvas.addEventListener('pointercancel', onPointerUp);
    canvas.addEventListener('mousedown', onMouseDown);
    window.addEventListener('mouseup', onMouseUp);
    canvas.addEventListener('mousemove', onMouseMove);
    canvas.addEventListener('contextmenu', onContextMenu);
    document.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('pointerdown', (e) => {
      if (menuOpen && !$('menu').contains(e.target)) closeMenu();
    }, true);
    window.addEventListener('resize', layout);
    window.addEventListener('focus', updateActive);
    window.addEventListener('blur', updateActive);
    window.addEventListener('storage', (e) => {
      if (e.key === texts.storageKey) program.storageChanged(e.newValue || '');
    });
    window.addEventListener('gamepadconnected', onPadConnected);
    window.addEventListener('gamepaddisconnected', onPadDisconnected);
    $('start-again').addEventListener('click', () => location.reload());
  }

  function boot([module, shapeBytes]) {
    program = module;
    texts = program.texts();
    buildLauncher();
    buildMenu();
    listen();
    outlineRects = program.outline(new Uint8Array(shapeBytes));
    const early = $('CB_Sound').selectedIndex;
    program.start(store.read(texts.storageKey), params.has('selfcheck'));
    replayEarlyChoice(early);
    layout();
    window.bwPage = page;  // for tests and the bench: the program runs
    requestAnimationFrame(() => setTimeout(() => { sound.prepare(); registerServiceWorker(); rehearsePlay(); }, 0));
  }

  // The program rehearses the start and PLAY on a page that shows and keeps nothing, so that
  // the real click runs compiled code (src/web/main.cpp says why). The real page is back
  // before anything else runs.
  const nothing = () => {};
  const stagePage = {
    sound: { open: () => true, load: () => 1, play: nothing, free: nothing, close: nothing },
    store: { read: () => '', keep: () => true, canKeep: () => true },
    selectSound: nothing, setPlayEnabled: nothing, show: nothing, hide: nothing,
    viewport: () => viewport, handheldSize: () => [W, H], place: nothing, box: nothing,
    beep: nothing, openDocument: nothing, openLink: nothing, end: nothing, paint: nothing,
  };
  function rehearsePlay() {
    if (ended || $('launcher').hidden) return;  // PLAY came first
    program.page = stagePage;
    try {
      program.rehearse(store.read(texts.storageKey), 0);  // "Windows MM"
    } catch (e) {
      console.warn('Brindlewick: the rehearsal of PLAY failed:', e);
    } finally {
      program.page = page;
    }
    performance.mark('brindlewick-rehearsed');
  }

  // The handheld's outline, fetched beside the program.
  function loadShape() {
    if (window.bwFileData) return Promise.resolve(decode64(window.bwFileData.shape));
    return fetch('shape/Mask2.bin').then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('shape/Mask2.bin'))));
  }

  const decode64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0)).buffer;

  // Opened as a file, the page may fetch nothing: the module and the shape come as a script.
  function fileData() {
    if (!fromFile) return Promise.resolve();
    return new Promise((resolve) => {
      const script = document.createElement('script');
      script.src = 'brindlewick-file.js';
      script.onload = script.onerror = resolve;
      document.head.append(script);
    });
  }

  function notLoaded(e) {
    console.error(e);
    plainSentence(fromFile ? 'Brindlewick needs to be served by a web server (make web-run), not opened as a file.'
                           : 'Brindlewick could not start: its program did not load.');
  }

  // The module's code as index.html fetched it, compiled as it streams (from its bytes where
  // the host names it no WebAssembly).
  function compileFetched(fetched, imports) {
    return fetched.then((response) => {
      if (!response.ok) throw new Error(`brindlewick.wasm: ${response.status}`);
      return WebAssembly.instantiateStreaming(response.clone(), imports)
        .catch(() => response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)));
    });
  }

  function load() {
    fileData().then(() => {
      const options = { page, locateFile: (f) => f };
      if (window.bwFileData) options.wasmBinary = new Uint8Array(decode64(window.bwFileData.wasm));
      else {
        options.instantiateWasm = (imports, receive) => {
          compileFetched(window.bwModuleCode, imports).then((r) => receive(r.instance, r.module), notLoaded);
          return {};
        };
      }
      return Promise.all([window.createBrindlewick(options), loadShape()]);
    }).then(boot).catch(notLoaded);
  }

  load();
})();
