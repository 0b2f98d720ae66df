// The three browser engines behind one small page interface, so that one suite runs in each:
// Debian's Chromium (playwright-core), Firefox ESR (puppeteer-core over WebDriver BiDi) and
// WebKitGTK (its WebDriver, on a private X server). A page here is what a test may do in
// every engine: load, run a function in the page, move and press the mouse, press keys, take
// a screenshot, close. What only some engines' drivers can do is in `can`; a test that needs
// it says so where it skips the others. Every server this starts is its own (a free display,
// socket or port, a private home) and is stopped by its process id.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const modules = process.env.BW_NODE_MODULES;
const load = (name, file) => import(pathToFileURL(join(modules, name, file)));

// A process of ours, with what it printed, stopped by its own id.
function start(command, args, env, { ready } = {}) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', said = '';
  const seen = new Promise((resolve, reject) => {
    // What it prints on stdout tells it is ready; stderr is kept for a failure's message.
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = ready && said.match(ready);
      if (m) resolve(m);
    });
    child.stderr.on('data', (chunk) => { out += chunk; });
    child.on('exit', (code) => reject(new Error(`${command} ended (${code}): ${out.slice(-400)}`)));
    if (!ready) resolve(null);
  });
  return { child, seen, stop: () => { if (child.exitCode === null) child.kill('SIGTERM'); } };
}

async function until(check, timeout, what) {
  for (const end = Date.now() + timeout; !check();) {
    if (Date.now() > end) throw new Error(`no ${what} after ${timeout} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer().listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
    s.on('error', reject);
  });
}

// An X server on a display nobody uses (Xvfb picks it and prints it).
async function privateDisplay() {
  const x = start('Xvfb', ['-displayfd', '1', '-screen', '0', '3000x2000x24', '-nolisten', 'tcp'], {}, { ready: /^(\d+)$/m });
  const [, display] = await x.seen;
  return { display: `:${display}`, stop: x.stop };
}

// A PulseAudio with a null sink, its socket in a folder of its own: Firefox's Web Audio
// runs only with an audio device.
async function privatePulse(home) {
  const socket = join(home, 'pulse-native');
  const pulse = start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no',
    `--load=module-native-protocol-unix socket=${socket}`, '--load=module-null-sink sink_name=bwtest', '--log-target=stderr'],
    { HOME: home, XDG_RUNTIME_DIR: home, XDG_CONFIG_HOME: home });
  await until(() => existsSync(socket), 10000, 'PulseAudio\'s socket');
  return { server: `unix:${socket}`, stop: pulse.stop };
}

// ---- Chromium ------------------------------------------------------------------------------
// A tab the page opened (F2's readme), as far as a test looks at it.
const playwrightTab = (p) => ({
  url: async () => p.url(),
  evaluate: (fn, arg) => p.evaluate(fn, arg),
  goto: (url) => p.goto(url).then(() => {}),
  close: () => p.close(),
});

function chromiumPage(context, page, { dpr, touch, cdp, close }) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const console = [];
  page.on('console', (m) => console.push(m.text()));
  return {
    raw: page, context, errors, console,
    touch: {
      tap: (x, y) => page.touchscreen.tap(x, y),
      start: (x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] }),
      end: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    },
    initScript: (fn, arg) => context.addInitScript(fn, arg),
    goto: (url) => page.goto(url).then(() => {}),
    reload: () => page.reload().then(() => {}),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    resize: (width, height) => page.setViewportSize({ width, height }),
    tabs: async () => context.pages().filter((p) => p !== page).map(playwrightTab),
    front: () => page.bringToFront(),
    newTab: async () => chromiumPage(context, await context.newPage(), { dpr, touch: false, close: (p) => p.close() }),
    mouse: page.mouse,
    keyboard: page.keyboard,
    screenshot: () => page.screenshot(),
    close: () => close(page),
  };
}

async function chromium() {
  const { chromium: driver } = await load('playwright-core', 'index.mjs');
  const launch = { executablePath: '/usr/bin/chromium', args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [] };
  const browser = await driver.launch(launch);
  return {
    name: 'chromium',
    can: { virtualTime: true, touch: true, initScript: true, secondTab: true, siteDataOff: true, ratios: [1, 1.25, 2] },
    async open({ width = 1000, height = 700, dpr = 1, touch = false, siteData = true } = {}) {
      const viewport = { viewport: { width, height }, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch };
      if (!siteData) {
        // Chromium's own setting ("sites may not save data"), in a profile (and browser) of its own.
        const profile = mkdtempSync(join(tmpdir(), 'bw-profile-'));
        mkdirSync(join(profile, 'Default'));
        writeFileSync(join(profile, 'Default', 'Preferences'),
          JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
        const context = await driver.launchPersistentContext(profile, { ...launch, ...viewport });
        return chromiumPage(context, context.pages()[0] || await context.newPage(), { dpr, touch,
          close: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); } });
      }
      const context = await browser.newContext(viewport);
      const page = await context.newPage();
      // Raw touch events, as a touch screen sends them.
      const cdp = touch ? await context.newCDPSession(page) : null;
      return chromiumPage(context, page, { dpr, touch, cdp, close: () => context.close() });
    },
    close: () => browser.close(),
  };
}

// ---- Firefox -------------------------------------------------------------------------------
function firefoxPage(context, page, { dpr, touch, close }) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const console = [];
  page.on('console', (m) => console.push(m.text()));
  let held = null;
  return {
    raw: page, errors, console,
    touch: {
      tap: (x, y) => page.touchscreen.tap(x, y),
      start: async (x, y) => { held = await page.touchscreen.touchStart(x, y); },
      end: () => held.end(),
    },
    initScript: (fn, arg) => page.evaluateOnNewDocument(fn, arg),
    goto: (url) => page.goto(url).then(() => {}),
    reload: () => page.reload().then(() => {}),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    resize: (width, height) => page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch }),
    tabs: async () => (await context.pages()).filter((p) => p !== page).map((p) => ({
      url: async () => p.url(),
      evaluate: (fn, arg) => p.evaluate(fn, arg),
      goto: (url) => p.goto(url).then(() => {}),
      close: () => p.close(),
    })),
    front: () => page.bringToFront(),
    newTab: async () => {
      const tab = await context.newPage();
      await tab.setViewport(page.viewport());
      return firefoxPage(context, tab, { dpr, touch: false, close: () => tab.close() });
    },
    mouse: page.mouse,
    keyboard: page.keyboard,
    screenshot: () => page.screenshot().then((b) => Buffer.from(b)),
    close,
  };
}

async function firefox() {
  const { default: puppeteer } = await load('puppeteer-core', 'lib/esm/puppeteer/puppeteer-core.js');
  const home = mkdtempSync(join(tmpdir(), 'bw-firefox-'));
  const pulse = await privatePulse(home);
  const launch = (prefs = {}) => puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    env: { ...process.env, HOME: home, PULSE_SERVER: pulse.server, MOZ_CRASHREPORTER_DISABLE: '1' },
    // Ask the user nothing about the page's storage; let sound start as it would after a gesture.
    extraPrefsFirefox: { 'dom.storage_access.enabled': false, 'media.autoplay.default': 0, ...prefs },
  });
  const browser = await launch();
  return {
    name: 'firefox',
    can: { virtualTime: false, touch: true, initScript: true, secondTab: true, siteDataOff: true, ratios: [1, 1.25, 2] },
    async open({ width = 1000, height = 700, dpr = 1, touch = false, siteData = true } = {}) {
      // Site data off is Firefox's "block all cookies", a setting of the whole browser.
      const own = siteData ? null : await launch({ 'network.cookie.cookieBehavior': 2 });
      const context = own ? own.defaultBrowserContext() : await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch });
      return firefoxPage(context, page, { dpr, touch, close: () => (own ? own.close() : context.close()) });
    },
    async close() {
      await browser.close();
      pulse.stop();
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// ---- WebKit --------------------------------------------------------------------------------
// WebDriver's own key codes for the keys the tests press.
const WEBDRIVER_KEYS = {
  Control: '\uE009', Alt: '\uE00A', Escape: '\uE00C', Enter: '\uE007', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', F1: '\uE031', F2: '\uE032',
  F3: '\uE033', F4: '\uE034',
};
const MOUSE_BUTTONS = { left: 0, middle: 1, right: 2 };

async function webkit() {
  const home = mkdtempSync(join(tmpdir(), 'bw-webkit-'));
  const drivers = new Set();
  return {
    name: 'webkit',
    // One session per driver process, no touch (it sends touch as mouse), scales of whole
    // screen pixels only (GDK_SCALE), no scripts before the page's own, no browser settings
    // beyond MiniBrowser's few options. Each page is a browser of its own, on its own X
    // server (for the keyboard): no second page shares its storage.
    can: { virtualTime: false, touch: false, initScript: false, secondTab: false, siteDataOff: false, ratios: [1, 2] },
    async open({ width = 1000, height = 700, dpr = 1 } = {}) {
      // A display of its own: the window given the keyboard is this one, whatever a test
      // before it left open.
      const x = await privateDisplay();
      const port = await freePort();
      const driver = start('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
        { DISPLAY: x.display, HOME: home, GDK_SCALE: String(dpr), GDK_BACKEND: 'x11' });
      const stop = () => { driver.stop(); x.stop(); };
      drivers.add(stop);
      const base = `http://127.0.0.1:${port}`;
      const call = async (method, path, body) => {
        for (let tries = 0; ; ++tries) {
          try {
            const r = await fetch(base + path, { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
            const answer = await r.json();
            if (answer.value && answer.value.error) throw new Error(`WebDriver ${path}: ${answer.value.error}: ${answer.value.message}`);
            return answer.value;
          } catch (e) {
            // The driver takes a moment to listen.
            if (tries < 50 && e.cause && e.cause.code === 'ECONNREFUSED') { await new Promise((r) => setTimeout(r, 100)); continue; }
            throw e;
          }
        }
      };
      const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] },
      } } });
      const session = (method, path, body) => call(method, `/session/${sessionId}${path}`, body);
      const run = (fn, arg) => session('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn})(${JSON.stringify(arg)})).then((v) => done({ v }), (e) => done({ e: String(e && e.stack || e) }));`,
        args: [],
      }).then((r) => { if (r && r.e) throw new Error(r.e); return r ? r.v : undefined; });
      // No window manager gives the window the keyboard on this X server: it takes it, and
      // takes it back after a tab of its own (F2's readme) has been up.
      const xdotool = (...args) => new Promise((resolve, reject) => execFile('xdotool', args,
        { env: { ...process.env, DISPLAY: x.display } }, (e, out) => (e ? reject(e) : resolve(out.trim()))));
      const [xWindow] = (await xdotool('search', '--sync', '--onlyvisible', '--class', 'MiniBrowser')).split('\n');
      const takeKeyboard = () => xdotool('windowfocus', '--sync', xWindow);
      await takeKeyboard();
      const own = await session('GET', '/window');
      // The window's frame is not the viewport: size it so that the viewport is as asked.
      await session('POST', '/window/rect', { width, height });
      const [iw, ih] = await run(() => [innerWidth, innerHeight]);
      const frame = { width: width - iw, height: height - ih };
      const resize = (w, h) => session('POST', '/window/rect', { width: w + frame.width, height: h + frame.height });
      await resize(width, height);
      // What is done in another window of the session, the session back on the page's after.
      const inWindow = async (handle, what) => {
        await session('POST', '/window', { handle });
        try { return await what(); } finally { await session('POST', '/window', { handle: own }).catch(() => {}); }
      };
      // WebKit's driver now and then answers an input action on a busy machine with an
      // "unknown error" and an empty message (seen 2 times in some 10 runs): it is sent once more.
      const act = (type, actions) => {
        const send = () => session('POST', '/actions', { actions: [{ type, id: type === 'key' ? 'keys' : 'mouse', ...(type === 'pointer' ? { parameters: { pointerType: 'mouse' } } : {}), actions }] });
        return send().catch((e) => {
          if (!/unknown error: $/.test(e.message)) throw e;
          process.stderr.write(`webkit: ${e.message}; sent again\n`);
          return send();
        });
      };
      let at = { x: 0, y: 0 };
      const errors = [], console = [];
      // No scripts before the page's own: the page's errors and console lines are recorded
      // from the moment the test first looks.
      const record = () => run(() => {
        if (window.bwRecorded) return;
        window.bwRecorded = { errors: [], console: [] };
        addEventListener('error', (e) => window.bwRecorded.errors.push(e.message));
        for (const level of ['log', 'info', 'warn', 'error']) {
          const was = console[level].bind(console);
          console[level] = (...a) => { window.bwRecorded.console.push(a.join(' ')); was(...a); };
        }
      });
      return {
        errors, console,
        async goto(url) { await session('POST', '/url', { url }); await record(); },
        async reload() { await session('POST', '/refresh', {}); await record(); },
        async evaluate(fn, arg) {
          const value = await run(fn, arg);
          const seen = await run(() => { const r = window.bwRecorded; if (!r) return null; const copy = { ...r }; r.errors = []; r.console = []; return copy; });
          if (seen) { errors.push(...seen.errors); console.push(...seen.console); }
          return value;
        },
        mouse: {
          move: (px, py) => { at = { x: Math.round(px), y: Math.round(py) }; return act('pointer', [{ type: 'pointerMove', x: at.x, y: at.y, origin: 'viewport', duration: 0 }]); },
          down: ({ button = 'left' } = {}) => act('pointer', [{ type: 'pointerMove', ...at, origin: 'viewport', duration: 0 }, { type: 'pointerDown', button: MOUSE_BUTTONS[button] }]),
          up: ({ button = 'left' } = {}) => act('pointer', [{ type: 'pointerMove', ...at, origin: 'viewport', duration: 0 }, { type: 'pointerUp', button: MOUSE_BUTTONS[button] }]),
        },
        keyboard: {
          down: (key) => act('key', [{ type: 'keyDown', value: WEBDRIVER_KEYS[key] || key }]),
          up: (key) => act('key', [{ type: 'keyUp', value: WEBDRIVER_KEYS[key] || key }]),
          press: (key) => act('key', [{ type: 'keyDown', value: WEBDRIVER_KEYS[key] || key }, { type: 'keyUp', value: WEBDRIVER_KEYS[key] || key }]),
        },
        resize,
        tabs: async () => (await session('GET', '/window/handles')).filter((h) => h !== own).map((h) => ({
          url: () => inWindow(h, () => session('GET', '/url')),
          evaluate: (fn, arg) => inWindow(h, () => run(fn, arg)),
          goto: (url) => inWindow(h, () => session('POST', '/url', { url })),
          close: () => inWindow(h, () => session('DELETE', '/window')),
        })),
        front: takeKeyboard,
        screenshot: () => session('GET', '/screenshot').then((b64) => Buffer.from(b64, 'base64')),
        async close() {
          await session('DELETE', '').catch(() => {});
          stop();
          drivers.delete(stop);
        },
      };
    },
    async close() {
      for (const stop of drivers) stop();
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// What a test does with a page, built from the few things every engine's driver does: a
// click is the mouse's, at the middle of the element, as a user's would be.
function withActions(page) {
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const newTab = page.newTab;
  return Object.assign(page, {
    // A second tab of the same browser, with the same storage.
    ...(newTab && { newTab: async () => withActions(await newTab()) }),
    waitForTimeout: pause,
    // Polled; a page that is being replaced (a reload) is asked again.
    async waitForFunction(fn, arg, { timeout = 10000, what = String(fn) } = {}) {
      for (const end = Date.now() + timeout; ;) {
        const value = await page.evaluate(fn, arg).catch((e) => { if (Date.now() > end) throw e; return null; });
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await pause(30);
      }
    },
    // A selector that matches a shown element (a `[hidden]` one, or one inside such, is not shown).
    waitForSelector: (selector, options = {}) => page.waitForFunction((s) => {
      const el = document.querySelector(s);
      return !!el && !el.closest('[hidden]') && el.getClientRects().length > 0;
    }, selector, { what: selector, ...options }),
    shown: (selector) => page.evaluate((s) => { const el = document.querySelector(s); return !!el && !el.closest('[hidden]'); }, selector),
    text: (selector) => page.evaluate((s) => document.querySelector(s).textContent, selector),
    box: (selector) => page.evaluate((s) => { const r = document.querySelector(s).getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; }, selector),
    // The element whose text is `text` among those `selector` finds, then as click().
    async click(selector, { text } = {}) {
      const r = await page.waitForFunction(({ s, text }) => {
        const el = [...document.querySelectorAll(s)].find((e) => text === undefined || e.textContent.includes(text));
        if (!el || el.closest('[hidden]')) return null;
        const b = el.getBoundingClientRect();
        return b.width > 0 ? { x: b.x + b.width / 2, y: b.y + b.height / 2 } : null;
      }, { s: selector, text }, { what: `${selector} ${text || ''}` });
      await page.mouse.move(r.x, r.y);
      await page.mouse.down();
      await page.mouse.up();
    },
    // A list's entry chosen as the list itself reports a choice (its popup is the system's).
    select: (selector, label) => page.evaluate(({ s, label }) => {
      const list = document.querySelector(s);
      list.selectedIndex = [...list.options].findIndex((o) => o.textContent === label);
      list.dispatchEvent(new Event('input', { bubbles: true }));
      list.dispatchEvent(new Event('change', { bubbles: true }));
    }, { s: selector, label }),
  });
}

export const ENGINES = { chromium, firefox, webkit };
export async function launchEngine(name) {
  if (!ENGINES[name]) throw new Error(`no engine ${name}: one of ${Object.keys(ENGINES).join(', ')}`);
  const engine = await ENGINES[name]();
  const open = engine.open;
  engine.open = async (options) => withActions(await open(options));
  return engine;
}
