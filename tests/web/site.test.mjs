// The site in a real browser: Debian's Chromium, headless, driven by playwright-core. The
// canvas's pixels are read against the pictures, as the desktop's e2e tests read the window.
// The game's own tables are tested natively; here the page's side: what it shows, what it
// takes as input, what it keeps, what it plays, and that it works offline.
// Run through tests/web/run.sh (BW_SITE, BW_NODE_MODULES).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { serveSite } from '../../tools/serve-site.mjs';

const { chromium } = await import(pathToFileURL(join(process.env.BW_NODE_MODULES, 'playwright-core', 'index.mjs')));
const root = fileURLToPath(new URL('../..', import.meta.url));

// Every segment and button picture with its place, from the layout table.
const layoutText = readFileSync(join(root, 'src/panel/layout.h'), 'utf8');
const place = {};
for (const m of layoutText.matchAll(/X\((\w+), (\d+), (\d+), (\d+), (\d+)/g))
  place[m[1]] = { x: +m[2], y: +m[3], w: +m[4], h: +m[5] };
place.Im_Base = { x: 0, y: 0, w: 540, h: 358 };
const STORAGE_KEY = 'brindlewick.settings';
// Each sound's length in frames (16-bit mono), which tells its buffer apart.
const WAV_FRAMES = Object.fromEntries(['Start', 'Shoot', 'Enemy', 'Miss', 'Over'].map((n) => {
  const bytes = readFileSync(join(root, 'data/SOUND', `${n}.wav`));
  return [n, bytes.readUInt32LE(bytes.indexOf('data') + 4) / 2];
}));

let site, browser;
before(async () => {
  site = await serveSite(process.env.BW_SITE);
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// A fresh profile (empty storage, no service worker) unless told otherwise.
async function open({ dpr = 1, touch = false, width = 1000, height = 700, context = null, query = '?selfcheck&no-sw' } = {}) {
  const ctx = context || await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch });
  await ctx.addInitScript(() => {
    // Every buffer source started, by the length of its buffer: each sound call that
    // reaches Web Audio.
    window.bwStarted = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...a) {
      window.bwStarted.push(this.buffer ? this.buffer.length : -1);
      return start.apply(this, a);
    };
    // Every AudioContext the page makes, to see what state its end leaves them in.
    window.bwContexts = [];
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) { super(...a); window.bwContexts.push(this); }
    };
  });
  const page = await ctx.newPage();
  page.bwErrors = [];
  page.on('pageerror', (e) => page.bwErrors.push(e.message));
  if (process.env.BW_DEBUG) page.on('console', (m) => console.log('console:', m.text()));
  if (process.env.BW_DEBUG) page.on('requestfailed', (r) => console.log('failed:', r.url()));
  await page.goto(site.url + query);
  await programStarted(page);
  return { ctx, page };
}

// The launcher shows at once from the page's HTML; the program takes it over when it starts.
const programStarted = (page) => page.waitForFunction(() => window.bwPage !== undefined);

async function play(page, entry = 'Windows MM', { notice = true } = {}) {
  await page.selectOption('#CB_Sound', { label: entry });
  await page.click('#Puls_Play');
  await page.waitForSelector('#Form1:not([hidden])');
  if (notice) {
    await page.waitForSelector('#boxes .modal');
    await page.click('#boxes .modal button');
  }
  await picturesDrawn(page);
}

const picturesDrawn = (page) => page.waitForFunction(() => {
  const c = document.getElementById('Form1');
  return c.width > 0 && c.getContext('2d').getImageData(c.width >> 1, c.height - 5, 1, 1).data[3] === 255;
});

// How much of a segment shows: the share of its picture's black pixels that are black on
// the canvas, checking each as a block of N x N device pixels. `picture` is the segment
// whose picture is looked for (a readout cell shows a glyph's).
function segmentShown(page, name, picture = name) {
  return page.evaluate(async ({ at, picture }) => {
    const c = document.getElementById('Form1');
    const n = c.width / 540;
    const img = new Image();
    img.src = `pictures/${picture}.bmp`;
    await img.decode();
    const probe = new OffscreenCanvas(img.width, img.height).getContext('2d');
    probe.drawImage(img, 0, 0);
    const bits = probe.getImageData(0, 0, img.width, img.height).data;
    const seen = c.getContext('2d').getImageData(at.x * n, at.y * n, img.width * n, img.height * n).data;
    let black = 0, lit = 0;
    for (let y = 0; y < img.height; ++y)
      for (let x = 0; x < img.width; ++x) {
        if (bits[(y * img.width + x) * 4] > 127) continue;
        ++black;
        let all = true;
        for (let dy = 0; dy < n; ++dy)
          for (let dx = 0; dx < n; ++dx) {
            const p = ((y * n + dy) * img.width * n + x * n + dx) * 4;
            if (seen[p] + seen[p + 1] + seen[p + 2] > 30) all = false;
          }
        if (all) ++lit;
      }
    return lit / black;
  }, { at: place[name], picture });
}
const lit = async (page, name, picture) => (await segmentShown(page, name, picture)) > 0.99;
const dark = async (page, name, picture) => (await segmentShown(page, name, picture)) < 0.3;
const waitLit = (page, name, timeout = 5000) => waitFor(() => lit(page, name), timeout, `${name} lit`);

async function waitFor(check, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Whether a button's picture is drawn (at rest) rather than the body beneath (pressed).
function buttonShown(page, name) {
  return page.evaluate(async ({ name, at }) => {
    const c = document.getElementById('Form1');
    const n = c.width / 540;
    const img = new Image();
    img.src = `pictures/${name}${n === 1 ? '' : `@${n}x`}.jpg`;
    await img.decode();
    const probe = new OffscreenCanvas(img.width, img.height).getContext('2d');
    probe.drawImage(img, 0, 0);
    const want = probe.getImageData(0, 0, img.width, img.height).data;
    const seen = c.getContext('2d').getImageData(at.x * n, at.y * n, img.width, img.height).data;
    let same = 0;
    for (let i = 0; i < want.length; i += 4)
      if (Math.abs(want[i] - seen[i]) + Math.abs(want[i + 1] - seen[i + 1]) + Math.abs(want[i + 2] - seen[i + 2]) < 12) ++same;
    return same / (want.length / 4) > 0.95;
  }, { name, at: place[name] });
}

// A point of the handheld in the page's coordinates (the middle of a control).
async function pointOf(page, name) {
  const r = await page.locator('#Form1').boundingBox();
  const at = place[name];
  return { x: r.x + ((at.x + at.w / 2) * r.width) / 540, y: r.y + ((at.y + at.h / 2) * r.height) / 358 };
}
async function clickControl(page, name) {
  const p = await pointOf(page, name);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.up();
}
const settings = (page) => page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY);
const stored = async (page, name) => {
  const m = (await settings(page) || '').match(new RegExp(`"${name}"="(-?\\d+)"`));
  return m ? Number(m[1]) : undefined;
};
const regText = (values) => ['Windows Registry Editor Version 5.00', '',
  '[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]',
  ...Object.entries(values).map(([k, v]) => `"${k}"="${v}"`), ''].join('\r\n');

// Whether a ball flies in a lane.
async function ballShown(page, lane) {
  for (const step of 'ABCD') if (await lit(page, `Im_Sparo${lane}${step}`)) return true;
  return false;
}

// The player's lane: which of the three cats shows.
async function playerLane(page) {
  for (const lane of [1, 2, 3]) if (await lit(page, `Im_Omino${lane}`)) return lane;
  return 0;
}

test('the launcher: texts, the sound list, PLAY disabled without a choice, real links', async () => {
  const { ctx, page } = await open();
  assert.equal(await page.textContent('#launcher-caption'), 'About Brindlewick...');
  assert.equal(await page.textContent('#La_Version'), 'Version S3/1.00');
  assert.deepEqual(await page.$$eval('#CB_Sound option', (o) => o.map((x) => x.textContent)),
                   ['Windows MM', 'DirectSound', '(no sound)']);
  assert.equal(await page.$eval('#CB_Sound', (s) => s.selectedIndex), -1);
  assert.equal(await page.isDisabled('#Puls_Play'), true);
  assert.equal(await page.getAttribute('#La_Http', 'href'), 'http://www.brindlewick.example/');
  assert.equal(await page.getAttribute('#La_Email', 'href'), 'mailto:author@brindlewick.example');
  // The launcher's picture is the one of the site, fully loaded.
  assert.equal(await page.$eval('#Im_Piccina', (i) => i.complete && i.naturalWidth), 200);
  // The program has rehearsed PLAY on a page of its own: nothing of it reached this one.
  await page.waitForFunction(() => performance.getEntriesByName('brindlewick-rehearsed').length === 1);
  assert.equal(await page.$eval('#CB_Sound', (s) => s.selectedIndex), -1);
  assert.equal(await page.isDisabled('#Puls_Play'), true);
  assert.equal(await page.isHidden('#Form1'), true);
  assert.equal(await page.isVisible('#launcher'), true);
  assert.equal(await page.$$eval('#boxes .modal', (b) => b.length), 0);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY), null);
  assert.deepEqual(await page.evaluate(() => window.bwStarted), []);
  await page.selectOption('#CB_Sound', { label: 'DirectSound' });
  assert.equal(await page.isDisabled('#Puls_Play'), false);
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('PLAY at a device pixel ratio of 2: the notice once, the fully lit display in crisp blocks, the stored choice', async () => {
  const { ctx, page } = await open({ dpr: 2, width: 1200, height: 800 });
  await page.selectOption('#CB_Sound', { label: 'Windows MM' });
  await page.click('#Puls_Play');
  await page.waitForSelector('#boxes .modal');
  assert.match(await page.textContent('#boxes .modal'), /This game lacks the instructions browser and box picture/);
  assert.equal(await page.textContent('#boxes .caption'), 'Brindlewick (Orvane) Simulator');
  await page.click('#boxes .modal button');
  await picturesDrawn(page);
  // 2400 x 1600 device pixels hold the handheld 4 times; the canvas is never resampled.
  const size = await page.$eval('#Form1', (c) => [c.width, c.height, c.getBoundingClientRect().width]);
  assert.deepEqual(size, [2160, 1432, 1080]);
  for (const name of ['Im_GameA', 'Im_Time1', 'Im_Nemico2A', 'Im_Lingua3', 'Im_Omino1', 'Im_Sparo3D', 'Im_Miss1', 'Im_Occhio2'])
    assert.ok(await lit(page, name), `${name} lit`);
  for (const cell of ['Im_NumPos1', 'Im_NumPos2', 'Im_NumPos3', 'Im_NumPos4']) assert.ok(await lit(page, cell, 'Im_Num8'), cell);
  assert.ok(await lit(page, 'Im_NumPos5', 'Im_Num8S'));
  // Centred in the viewport.
  const box = await page.locator('#Form1').boundingBox();
  assert.deepEqual([box.x, box.y], [(1200 - 1080) / 2, (800 - 716) / 2]);
  // And again after each resize: at the same scale, and at a smaller one (3: 810 x 537).
  for (const [width, height, w, h] of [[1300, 900, 1080, 716], [1000, 700, 810, 537]]) {
    await page.setViewportSize({ width, height });
    const want = [(width - w) / 2, (height - h) / 2];
    await waitFor(async () => {
      const b = await page.locator('#Form1').boundingBox();
      return b.width === w && b.x === want[0] && b.y === want[1];
    }, 2000, `the handheld centred in ${width} x ${height}`);
  }
  assert.equal(await stored(page, 'SoundMode'), 0);
  assert.equal(await stored(page, 'FirstRun'), 1);

  await page.reload();
  await programStarted(page);
  assert.equal(await page.$eval('#CB_Sound', (s) => s.selectedIndex), 0);
  assert.equal(await page.isDisabled('#Puls_Play'), false);
  await page.click('#Puls_Play');
  await page.waitForSelector('#Form1:not([hidden])');
  await page.waitForTimeout(300);
  assert.equal(await page.$$eval('#boxes .modal', (b) => b.length), 0, 'no notice at the second start');
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('a screen that fits the handheld more than four times: the body drawn at that scale from its own picture', async () => {
  const { ctx, page } = await open({ width: 2800, height: 1900 });
  await play(page, '(no sound)');
  const seen = await page.evaluate(async () => {
    const c = document.getElementById('Form1');
    const n = c.width / 540;
    const img = new Image();
    img.src = `pictures/Im_Base@${n}x.jpg`;
    await img.decode();
    const probe = new OffscreenCanvas(img.width, img.height).getContext('2d');
    probe.drawImage(img, 0, 0);
    // The maker's name printed on the body, bottom left: no segment or key lies over it.
    const [x, y, w, h] = [125 * n, 240 * n, 50 * n, 18 * n];
    const want = probe.getImageData(x, y, w, h).data;
    const got = c.getContext('2d').getImageData(x, y, w, h).data;
    let differ = 0;
    for (let i = 0; i < want.length; i += 4) {
      const d = Math.abs(want[i] - got[i]) + Math.abs(want[i + 1] - got[i + 1]) + Math.abs(want[i + 2] - got[i + 2]);
      if (d > 6) ++differ;
    }
    return { n, width: img.width, differ };
  });
  assert.deepEqual(seen, { n: 5, width: 2700, differ: 0 }, 'drawn pixel for pixel from the 5x picture');
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('Time shifts through the clock modes, its picture pressed while held; hints as tooltips', async () => {
  const { ctx, page } = await open();
  await play(page, '(no sound)');
  const time = await pointOf(page, 'Puls_Time');
  await page.mouse.move(time.x, time.y);
  assert.equal(await page.getAttribute('#Form1', 'title'), 'Click to shift through time modes');
  await page.mouse.down();
  assert.equal(await buttonShown(page, 'Puls_Time'), false, 'pressed');
  await page.mouse.up();
  assert.equal(await buttonShown(page, 'Puls_Time'), true, 'released');
  await waitLit(page, 'Im_Time1');
  for (const mode of ['Im_Time2', 'Im_Alarm', 'Im_Date', 'Im_Chrono', 'Im_Time1']) {
    await clickControl(page, 'Puls_Time');
    await waitLit(page, mode);
  }
  assert.ok(await dark(page, 'Im_Chrono'));
  const fire = await pointOf(page, 'Puls_Fire');
  await page.mouse.move(fire.x, fire.y);
  assert.equal(await page.getAttribute('#Form1', 'title'), "Press 'CTRL' or 'ALT' key to shoot");
  assert.equal(await stored(page, 'SoundMode'), 2);
  await ctx.close();
});

test('Game B with sound: the cat moved by the keys, a ball thrown, every sound call reaching Web Audio', async () => {
  const { ctx, page } = await open();
  await play(page, 'Windows MM');
  // The page counts its library's play calls beside the buffer sources Web Audio started.
  await page.evaluate(() => {
    window.bwStarted = [];  // the notice's beep is no sound of the game
    window.bwPlayCalls = 0;
    const sound = window.bwPage.sound, playOne = sound.play.bind(sound);
    sound.play = (id) => { ++window.bwPlayCalls; playOne(id); };
  });
  await clickControl(page, 'Puls_GameB');  // the clock comes on
  await clickControl(page, 'Puls_GameB');  // the game starts
  await waitLit(page, 'Im_GameB');
  await waitFor(async () => (await page.evaluate(() => window.bwStarted.length)) > 0, 2000, 'the start sound');
  assert.deepEqual(await page.evaluate(() => window.bwStarted), [WAV_FRAMES.Start]);
  await page.waitForTimeout(3200);  // controls come on after 3000 ms
  const lane = await playerLane(page);
  assert.ok(lane >= 1, 'a cat shows');
  const left = lane > 1 ? 'ArrowLeft' : 'ArrowRight';
  await page.keyboard.down(left);
  await page.keyboard.up(left);
  const moved = lane > 1 ? lane - 1 : lane + 1;
  await waitFor(async () => (await playerLane(page)) === moved, 2000, `the cat in lane ${moved}`);
  assert.equal(await buttonShown(page, lane > 1 ? 'Puls_Left' : 'Puls_Right'), true, 'released again');
  await page.keyboard.down('Control');
  await waitFor(async () => (await page.evaluate((f) => window.bwStarted.includes(f), WAV_FRAMES.Shoot)), 2000, 'the throw sound');
  assert.equal(await buttonShown(page, 'Puls_Fire'), false, 'Throw pressed while Ctrl is held');
  await page.keyboard.up('Control');
  await page.waitForTimeout(1500);  // enemies come and go
  const { calls, started } = await page.evaluate(() => ({ calls: window.bwPlayCalls, started: window.bwStarted }));
  assert.equal(started.length, calls, 'each play call started one buffer source');
  assert.ok(calls >= 3);
  assert.ok(started.includes(WAV_FRAMES.Enemy), 'the enemy sound');
  // Esc ends the program: its five sounds are freed and the audio context stops.
  const audio = () => page.evaluate(() => [window.bwPage.sound.buffers.size, window.bwContexts.map((c) => c.state)]);
  assert.deepEqual(await audio(), [5, ['running']]);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended:not([hidden])');
  await waitFor(async () => (await audio())[1][0] === 'suspended', 2000, 'the audio context suspended');
  assert.deepEqual(await audio(), [0, ['suspended']]);
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('touch: taps start Game B, the Move and Throw keys play, a long press opens the menu', async () => {
  const { ctx, page } = await open({ touch: true, width: 740, height: 360 });
  await play(page, '(no sound)');
  const tap = async (name) => { const p = await pointOf(page, name); await page.touchscreen.tap(p.x, p.y); };
  await tap('Puls_GameB');
  await tap('Puls_GameB');
  await waitLit(page, 'Im_GameB');
  await page.waitForTimeout(3200);
  const lane = await playerLane(page);
  await tap(lane < 3 ? 'Puls_Right' : 'Puls_Left');
  const moved = lane < 3 ? lane + 1 : lane - 1;
  await waitFor(async () => (await playerLane(page)) === moved, 2000, `the cat in lane ${moved} by touch`);
  await tap('Puls_Fire2');
  await waitFor(() => lit(page, `Im_Sparo${moved}A`).then((a) => a || lit(page, `Im_Sparo${moved}B`)), 1000, 'a ball');
  // A long press on the body.
  const cdp = await ctx.newCDPSession(page);
  const body = await pointOf(page, 'Im_Base');
  const touchPoint = [{ x: body.x - 150, y: body.y + 120 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touchPoint });
  await page.waitForSelector('#menu:not([hidden])', { timeout: 2000 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  assert.equal(await page.$eval('html', (h) => getComputedStyle(h).touchAction), 'none');
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('a stored record shows at the game start; Reset Hiscores from the menu is kept; Esc ends, Start again returns', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript(({ key, text }) => {
    // Once, in the page's tab (not in the readme's that F2 opens).
    if (location.pathname !== '/' || sessionStorage.getItem('seeded')) return;
    localStorage.setItem(key, text);
    sessionStorage.setItem('seeded', '1');
  }, { key: STORAGE_KEY, text: regText({ SoundMode: 2, FirstRun: 1, HiScoreA: 0, HiScoreB: 120 }) });
  const { page } = await open({ context });
  assert.equal(await page.$eval('#CB_Sound', (s) => s.selectedIndex), 2);
  await play(page, '(no sound)', { notice: false });
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB');
  // 120 in the large cells, right-aligned: _ 1 2 0.
  assert.ok(await lit(page, 'Im_NumPos2', 'Im_Num1'));
  assert.ok(await lit(page, 'Im_NumPos3', 'Im_Num2'));
  assert.ok(await lit(page, 'Im_NumPos4', 'Im_Num0'));

  const body = await pointOf(page, 'Im_Base');
  await page.mouse.click(body.x - 150, body.y + 120, { button: 'right' });
  await page.waitForSelector('#menu:not([hidden])');
  assert.deepEqual(await page.$$eval('#menu .item', (items) => items.map((i) => [i.textContent, i.classList.contains('disabled'), i.classList.contains('default')])),
    [['About...F1', false, true], ["View 'Readme.txt'F2", false, false], ["View 'Whatsnew.txt'F3", true, false],
     ["Open 'Manual.exe'F4", true, false], ['Reset Hiscores', false, false], ['ExitEsc', false, false]]);
  await page.click('#menu .item:has-text("Reset Hiscores")');
  assert.equal(await stored(page, 'HiScoreB'), 0);
  assert.equal(await stored(page, 'HiScoreA'), 0);

  // F3 and F4 are disabled: they open nothing. F2 held down opens the readme once, however
  // often the key repeats. Esc is Exit.
  const opened = [];
  context.on('page', (p) => opened.push(p));
  await page.keyboard.press('F3');
  await page.keyboard.press('F4');
  await page.waitForTimeout(500);
  assert.equal(opened.length, 0, 'no page from F3 or F4');
  assert.equal(await page.isHidden('#ended'), true);
  for (let i = 0; i < 4; ++i) await page.keyboard.down('F2');  // the later ones repeat
  await page.keyboard.up('F2');
  await waitFor(() => opened.length > 0, 5000, 'the readme');
  await page.waitForTimeout(500);
  assert.deepEqual(opened.map((p) => new URL(p.url()).pathname), ['/readme.txt']);
  await opened[0].close();
  await page.bringToFront();
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await page.isHidden('#Form1'), true);
  await page.click('#start-again');
  await programStarted(page);
  await play(page, '(no sound)', { notice: false });
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB');
  assert.ok(await lit(page, 'Im_NumPos4', 'Im_Num0'), 'the reset record, 0');
  assert.ok(await dark(page, 'Im_NumPos3', 'Im_Num2'));
  await context.close();
});

// The five WAVs held back by the network until the test lets them go; `missing` then
// answers "Not found".
async function holdSounds(context, missing = null) {
  const held = { released: false };
  const go = new Promise((resolve) => { held.release = () => { held.released = true; resolve(); }; });
  await context.route('**/SOUND/*.wav', async (route) => {
    await go;
    const answer = missing && route.request().url().endsWith(`/${missing}`)
      ? route.fulfill({ status: 404, body: 'Not found' }) : route.continue();
    await answer.catch(() => {});  // the context may be gone by then
  });
  return held;
}

test('PLAY waits for no sound download: the handheld comes at once, and the sounds play once they are there', async () => {
  for (const [entry, missing] of [['(no sound)'], ['Windows MM'], ['DirectSound', 'Start.wav']]) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
    const held = await holdSounds(context, missing);
    const { page } = await open({ context });
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.selectOption('#CB_Sound', { label: entry });
    await page.click('#Puls_Play');
    await page.waitForSelector('#Form1:not([hidden])', { timeout: 2000 });
    await page.waitForSelector('#boxes .modal');
    assert.match(await page.textContent('#boxes .modal'), /This game lacks/, `${entry}: the notice, no error box`);
    await page.click('#boxes .modal button');
    await picturesDrawn(page);
    await clickControl(page, 'Puls_GameB');
    await clickControl(page, 'Puls_GameB');
    await waitLit(page, 'Im_GameB');
    assert.equal(held.released, false, `${entry}: all this while the sounds were held`);
    if (entry !== '(no sound)') {
      held.release();
      // The start sound was not there at the game's start; the enemy's, 3.4 s later, is.
      await waitFor(() => page.evaluate((f) => window.bwStarted.includes(f), WAV_FRAMES.Enemy), 8000, 'the enemy sound');
      assert.equal((await page.evaluate(() => window.bwStarted)).includes(WAV_FRAMES.Start), false);
    }
    // A start sound found missing only after PLAY: the game goes on without it, and says so.
    assert.deepEqual(lines.filter((l) => l.includes('Start.wav')),
      missing ? ['Brindlewick plays without ./SOUND/Start.wav: it turned out missing or damaged after PLAY.'] : []);
    assert.equal(await page.$$eval('#boxes .modal', (b) => b.length), 0);
    assert.deepEqual(page.bwErrors, []);
    await context.close();
  }
});

test('two PLAY clicks while the sounds download are one PLAY; the start-up timer waits for the notice', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript((key) => {
    window.bwWrites = 0;  // the settings written, each time
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) { if (k === key) ++window.bwWrites; return setItem.call(this, k, v); };
  }, STORAGE_KEY);
  const held = await holdSounds(context);
  const { page } = await open({ context });
  await page.evaluate(() => {
    const sound = window.bwPage.sound, load = sound.load.bind(sound);
    window.bwLoads = 0;
    sound.load = (name) => { ++window.bwLoads; return load(name); };
  });
  await page.selectOption('#CB_Sound', { label: 'Windows MM' });
  await page.evaluate(() => { const play = document.getElementById('Puls_Play'); play.click(); play.click(); });
  held.release();
  await page.waitForSelector('#boxes .modal');
  await page.waitForTimeout(500);
  assert.equal(await page.$$eval('#boxes .modal', (b) => b.length), 1, 'one notice');
  assert.deepEqual(await page.evaluate(() => [window.bwLoads, window.bwWrites]), [5, 2], 'five loads; "SoundMode" and "FirstRun" written once');
  // The notice is read for longer than the timer's 30 s (in the browser's virtual time):
  // the display stays fully lit behind it, and the clock comes 30 s after its OK.
  const cdp = await context.newCDPSession(page);
  const virtually = async (ms) => {
    const expired = new Promise((done) => cdp.once('Emulation.virtualTimeBudgetExpired', done));
    await cdp.send('Emulation.setVirtualTimePolicy', { policy: 'advance', budget: ms });
    await expired;
  };
  await virtually(40000);
  assert.ok(await lit(page, 'Im_Nemico2A'), 'fully lit with the notice up');
  await page.click('#boxes .modal button');
  await virtually(29000);
  assert.ok(await lit(page, 'Im_Nemico2A'), 'fully lit 29 s after the OK');
  await virtually(2000);
  assert.ok(await dark(page, 'Im_Nemico2A'), 'the clock 31 s after the OK');
  assert.ok(await lit(page, 'Im_Time1'));
  assert.deepEqual(page.bwErrors, []);
  await context.close();
});

test("another tab's writes are seen: its Reset Hiscores is not undone here, its marker read", async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const first = (await open({ context })).page;
  await first.evaluate(({ key, text }) => localStorage.setItem(key, text), { key: STORAGE_KEY, text: regText({ SoundMode: 2, HiScoreB: 120 }) });
  await first.reload();
  await programStarted(first);
  const second = (await open({ context })).page;  // both at the launcher, with the record 120
  await play(first, '(no sound)');  // the first-run notice here ...
  const body = await pointOf(first, 'Im_Base');
  await first.mouse.click(body.x - 150, body.y + 120, { button: 'right' });
  await first.click('#menu .item:has-text("Reset Hiscores")');
  assert.equal(await stored(first, 'HiScoreB'), 0);
  // ... and none in the other tab, whose PLAY writes its mode over the reset settings.
  await second.bringToFront();
  await play(second, '(no sound)', { notice: false });
  await second.waitForTimeout(300);
  assert.equal(await second.$$eval('#boxes .modal', (b) => b.length), 0, 'the marker the first tab wrote');
  assert.equal(await stored(second, 'HiScoreB'), 0);
  // The next visit's Game B shows the reset record.
  await second.reload();
  await programStarted(second);
  await play(second, '(no sound)', { notice: false });
  await clickControl(second, 'Puls_GameB');
  await clickControl(second, 'Puls_GameB');
  await waitLit(second, 'Im_GameB');
  assert.ok(await lit(second, 'Im_NumPos4', 'Im_Num0'), 'the record 0');
  assert.ok(await dark(second, 'Im_NumPos3', 'Im_Num2'));
  await context.close();
});

test('a key pressed while the page was held past a due tick comes after that tick: the ball flies', async () => {
  const { ctx, page } = await open();
  await play(page, '(no sound)');
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');  // the game starts: the controls come on 3000 ms later
  await waitLit(page, 'Im_GameB');
  // The page's thread busy past that tick (and before the first enemy's, at 3400 ms), then
  // Ctrl at once, before the browser has run any timer.
  await page.evaluate(() => {
    const until = performance.now() + 3200;
    while (performance.now() < until);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Control', bubbles: true }));
    document.dispatchEvent(new KeyboardEvent('keyup', { key: 'Control', bubbles: true }));
  });
  const lane = await playerLane(page);
  await waitFor(() => ballShown(page, lane), 1000, 'a ball');
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('a missing Start.wav: the sound-folder box, "SoundMode" -1, and the end', async () => {
  const context = await browser.newContext();
  await context.route('**/SOUND/Start.wav', (route) => route.fulfill({ status: 404, body: 'Not found' }));
  const { page } = await open({ context });
  // Known to be missing by the time of PLAY (a sound still on its way is no null sample).
  await page.waitForFunction(() => window.bwPage.sound.decoded.has('./SOUND/Start.wav'));
  await page.selectOption('#CB_Sound', { label: 'DirectSound' });
  await page.click('#Puls_Play');
  await page.waitForSelector('#boxes .modal');
  assert.equal(await page.textContent('#boxes .caption'), 'Error');
  assert.match(await page.textContent('#boxes .modal'), /Sound folder unproperly installed\. Read instructions then reinstall\./);
  assert.equal(await page.isHidden('#Form1'), true, 'the handheld never shows');
  await page.click('#boxes .modal button');
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await stored(page, 'SoundMode'), -1);
  await context.close();
});

test('settings damaged by hand are read as the desktop reads them', async () => {
  const context = await browser.newContext();
  await context.addInitScript(({ key, text }) => localStorage.setItem(key, text),
    { key: STORAGE_KEY, text: '[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\n"SoundMode"="1"\n"FirstRun"=dword:00000001\ngarbage\u0000\n' });
  const { page } = await open({ context });
  assert.equal(await page.$eval('#CB_Sound', (s) => s.selectedIndex), 1, 'the readable value is read');
  await page.click('#Puls_Play');
  await page.waitForSelector('#boxes .modal');
  // "FirstRun" has a type other than string: the store's error, in the error box.
  assert.match(await page.textContent('#boxes .modal'), /Invalid data type for 'FirstRun'/);
  await context.close();
});

test('a full localStorage gives the error box, and the game goes on', async () => {
  const { ctx, page } = await open();
  await play(page, '(no sound)');
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB');
  // Fill the origin's storage to the last byte.
  await page.evaluate(() => {
    for (let size = 1 << 22; size >= 1;) {
      try { localStorage.setItem(`fill${localStorage.length}`, 'x'.repeat(size)); } catch { size >>= 1; }
    }
  });
  const body = await pointOf(page, 'Im_Base');
  await page.mouse.click(body.x - 150, body.y + 120, { button: 'right' });
  await page.click('#menu .item:has-text("Reset Hiscores")');
  await page.waitForSelector('#boxes .modal');
  assert.match(await page.textContent('#boxes .modal'), /Failed to set data for 'HiScoreA'/);
  assert.equal(await page.$$eval('#boxes .icon', (i) => i.length), 1, 'the error icon');
  await page.click('#boxes .modal button');
  await page.waitForTimeout(3000);
  const lane = await playerLane(page);
  const key = lane > 1 ? 'ArrowLeft' : 'ArrowRight';
  await page.keyboard.down(key);
  await page.keyboard.up(key);
  await waitFor(async () => (await playerLane(page)) === (lane > 1 ? lane - 1 : lane + 1), 2000, 'the cat moving');
  await ctx.close();
});

// Fills the origin's storage to the last byte.
const fillStorage = (page) => page.evaluate(() => {
  for (let size = 1 << 22; size >= 1;) {
    try { localStorage.setItem(`fill${localStorage.length}`, 'x'.repeat(size)); } catch { size >>= 1; }
  }
});

test('a browser that keeps nothing from the start (site data off, storage full): told once, and the game plays', async () => {
  const profile = mkdtempSync(join(tmpdir(), 'bw-profile-'));
  const cases = {
    // Chromium's own setting, in a profile of its own.
    'site data off': async () => {
      mkdirSync(join(profile, 'Default'));
      writeFileSync(join(profile, 'Default', 'Preferences'),
        JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
      const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
      return chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', args, viewport: { width: 1000, height: 700 } });
    },
    'storage full': async () => {
      const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
      const other = await context.newPage();  // another page of the site filled it
      await other.goto(`${site.url}readme.txt`);
      await fillStorage(other);
      await other.close();
      return context;
    },
  };
  let context = null;
  try {
    for (const [what, make] of Object.entries(cases)) {
      context = await make();
      const { page } = await open({ context });
      await page.waitForSelector('#boxes .modal');
      assert.equal(await page.textContent('#boxes .caption'), 'Brindlewick (Orvane) Simulator', what);
      assert.equal(await page.textContent('#boxes .text'),
        'This browser keeps no data for this site: the sound mode and the high scores will be forgotten when the page is closed.');
      assert.equal(await page.$$eval('#boxes .icon', (i) => i.length), 0, 'a notice, not an error');
      assert.equal(await page.isVisible('#launcher'), true);
      await page.click('#boxes .modal button');
      // PLAY, its notice (the marker is kept for this visit only), Reset Hiscores: no error box.
      await page.selectOption('#CB_Sound', { label: '(no sound)' });
      await page.click('#Puls_Play');
      await page.waitForSelector('#Form1:not([hidden])');
      await page.waitForSelector('#boxes .modal');
      assert.match(await page.textContent('#boxes .modal'), /This game lacks the instructions browser/, what);
      await page.click('#boxes .modal button');
      await picturesDrawn(page);
      const body = await pointOf(page, 'Im_Base');
      await page.mouse.click(body.x - 150, body.y + 120, { button: 'right' });
      await page.click('#menu .item:has-text("Reset Hiscores")');
      await clickControl(page, 'Puls_GameB');
      await clickControl(page, 'Puls_GameB');
      await waitLit(page, 'Im_GameB');
      await page.waitForTimeout(300);
      assert.equal(await page.$$eval('#boxes .modal', (b) => b.length), 0, `${what}: no box after the first`);
      if (what === 'storage full') assert.equal(await settings(page), null, 'nothing was kept');
      assert.deepEqual(page.bwErrors, []);
      await context.close();
      context = null;
    }
  } finally {
    await context?.close();  // a browser of its own for the profile: it must not outlive the test
    rmSync(profile, { recursive: true, force: true });
  }
});

test('with the service worker in control, F2 opens the readme itself, online and offline', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const { page } = await open({ context, query: '?selfcheck' });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await play(page, '(no sound)');
  const text = (name) => readFileSync(join(process.env.BW_SITE, name), 'utf8').replace(/\r\n/g, '\n').trim();
  const shown = async (tab) => {
    await tab.waitForLoadState();
    return tab.evaluate(() => [document.contentType, document.body.textContent.trim(), navigator.serviceWorker.controller !== null]);
  };
  for (const offline of [false, true]) {
    await context.setOffline(offline);
    const [tab] = await Promise.all([context.waitForEvent('page'), page.keyboard.press('F2')]);
    await tab.waitForURL(/\/readme\.txt$/);
    assert.deepEqual(await shown(tab), ['text/plain', text('readme.txt'), true], offline ? 'offline' : 'online');
    // Any other address of the site is its own file too.
    await tab.goto(`${site.url}whatsnew.txt`);
    assert.deepEqual(await shown(tab), ['text/plain', text('whatsnew.txt'), true]);
    await tab.close();
    await page.bringToFront();
  }
  assert.deepEqual(page.bwErrors, []);
  await context.close();
});

test('offline: after the first visit the service worker serves the whole site', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const { page } = await open({ context, query: '' });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await picturesCached(page);
  await context.setOffline(true);
  await page.reload();
  await programStarted(page);
  await play(page, 'Windows MM');
  assert.ok(await lit(page, 'Im_Omino2'));
  assert.ok(await buttonShown(page, 'Puls_GameA'));
  await context.close();
});

// Every picture the page has loaded is in the one cache of the site.
async function picturesCached(page) {
  await waitFor(() => page.evaluate(async () => {
    const keys = await caches.keys();
    if (keys.length !== 1) return false;
    const cache = await caches.open(keys[0]);
    const used = performance.getEntriesByType('resource').map((r) => r.name).filter((u) => u.includes('/pictures/'));
    const hits = await Promise.all(used.map((u) => cache.match(u)));
    return used.some((u) => u.endsWith('/Im_Base.jpg')) && hits.every(Boolean);
  }), 10000, 'the pictures in the cache');
}

test('a game controller: no reading before one connects; the d-pad, the stick, south, east, Start, Back and north as on the desktop', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript(() => {
    // One standard pad whose state the test sets; every read of the Gamepad API is counted.
    window.bwPad = { id: 'Test pad', index: 0, mapping: 'standard', connected: true, timestamp: 0,
                     axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.bwPadReads = 0;
    Object.defineProperty(Navigator.prototype, 'getGamepads', { value: () => { ++window.bwPadReads; return [window.bwPad]; } });
  });
  const { page } = await open({ context });
  await play(page, '(no sound)');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.bwPadReads), 0, 'nothing polls while no pad is connected');
  const padEvent = (type) => page.evaluate((t) => {
    const e = new Event(t);
    e.gamepad = window.bwPad;
    window.dispatchEvent(e);
  }, type);
  await padEvent('gamepadconnected');
  // The standard mapping's buttons.
  const PAD = { left: 14, right: 15, south: 0, east: 1, start: 9, back: 8, north: 3 };
  const set = (change) => page.evaluate(({ button, axis, down }) => {
    if (button !== undefined) Object.assign(window.bwPad.buttons[button], { pressed: down, value: down ? 1 : 0 });
    if (axis !== undefined) window.bwPad.axes[0] = axis;
  }, change).then(() => page.waitForTimeout(60));

  // North, Start and Back hold Time, Game A and Game B down, as a held left click would.
  for (const [button, key] of [[PAD.north, 'Puls_Time'], [PAD.start, 'Puls_GameA'], [PAD.back, 'Puls_GameB']]) {
    await set({ button, down: true });
    assert.equal(await buttonShown(page, key), false, `${key} pressed`);
    await set({ button, down: false });
    assert.equal(await buttonShown(page, key), true, `${key} released`);
  }
  // North turned the clock on, Start then started Game A; Back does nothing in a game.
  await waitLit(page, 'Im_GameA');
  assert.ok(await dark(page, 'Im_GameB'));
  await page.waitForTimeout(3200);  // controls come on after 3000 ms
  const move = async (by) => {
    const lane = await playerLane(page);
    const right = lane < 3;
    if (by === 'd-pad') {
      await set({ button: right ? PAD.right : PAD.left, down: true });
      await set({ button: right ? PAD.right : PAD.left, down: false });
    } else {
      await set({ axis: right ? 0.9 : -0.9 });
      await set({ axis: 0 });
    }
    const want = right ? lane + 1 : lane - 1;
    await waitFor(async () => (await playerLane(page)) === want, 2000, `the cat in lane ${want} by the ${by}`);
    return want;
  };
  await move('d-pad');
  const lane = await move('stick');
  // A press throws only while the controls are on: a ball that hit the enemy turns them off
  // for the hit's flashes, so a refused press is let go and pressed again.
  const throwBy = async (name, button) => {
    const until = Date.now() + 10000;
    for (;;) {
      await set({ button, down: true });
      const thrown = await waitFor(() => ballShown(page, lane), 700, '').then(() => true, () => false);
      await set({ button, down: false });
      if (thrown) return;
      if (Date.now() > until) assert.fail(`no ball thrown by ${name}`);
    }
  };
  for (const [name, button] of [['south', PAD.south], ['east', PAD.east]]) {
    await throwBy(name, button);
    await waitFor(async () => !(await ballShown(page, lane)), 3000, 'the ball gone');
  }
  // Gone, the pad is read no more.
  await padEvent('gamepaddisconnected');
  await page.waitForTimeout(100);
  const reads = await page.evaluate(() => window.bwPadReads);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.bwPadReads), reads, 'no reading after the pad left');
  assert.deepEqual(page.bwErrors, []);
  await context.close();
});

test('a whole game to game over in virtual time: Miss and Over reach Web Audio', async () => {
  const { ctx, page } = await open();
  await play(page, 'Windows MM');
  await clickControl(page, 'Puls_GameA');
  await clickControl(page, 'Puls_GameA');
  await waitLit(page, 'Im_GameA');
  // Nobody plays: the enemies get through until the game is over. The page's clock and
  // timers run in the browser's virtual time, far faster than the wall's.
  const cdp = await ctx.newCDPSession(page);
  const expired = new Promise((done) => cdp.on('Emulation.virtualTimeBudgetExpired', done));
  await cdp.send('Emulation.setVirtualTimePolicy', { policy: 'advance', budget: 10 * 60 * 1000 });
  await expired;
  const started = await page.evaluate(() => window.bwStarted);
  assert.ok(started.includes(WAV_FRAMES.Miss), 'the miss sound');
  assert.ok(started.includes(WAV_FRAMES.Over), 'the game-over sound');
  assert.ok(started.indexOf(WAV_FRAMES.Over) > started.lastIndexOf(WAV_FRAMES.Miss), 'Over after the last Miss');
  assert.deepEqual(page.bwErrors, []);
  await ctx.close();
});

test('a new build replaces the cached site at the next visit', async () => {
  // A copy of the site, served from one origin; the copy is then rebuilt in place with one
  // file changed and the service worker's version with it, as make web would make it.
  const copy = mkdtempSync(join(tmpdir(), 'bw-site-'));
  cpSync(process.env.BW_SITE, copy, { recursive: true });
  // Served as a host that lets browsers keep each file for an hour: the new worker must still
  // get the new files, not those the browser holds.
  const served = await serveSite(copy, 0, { cacheControl: 'max-age=3600' });
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  try {
    const page = await context.newPage();
    await page.goto(served.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const before = await page.evaluate(() => fetch('whatsnew.txt').then((r) => r.text()));
    const cacheNames = () => page.evaluate(() => caches.keys());
    await waitFor(async () => (await cacheNames()).length === 1, 10000, 'the cache of the site');
    const [oldCache] = await cacheNames();

    writeFileSync(join(copy, 'whatsnew.txt'), `${before}\r\nA change of the next build.\r\n`);
    const worker = readFileSync(join(copy, 'sw.js'), 'utf8');
    writeFileSync(join(copy, 'sw.js'), worker.replace(/const VERSION = '(\w+)'/, "const VERSION = 'next$1'"));
    // Built a minute later: a browser revalidating by date sees the change.
    const later = new Date(Date.now() + 60000);
    for (const f of ['whatsnew.txt', 'sw.js']) utimesSync(join(copy, f), later, later);

    // This visit finds the new worker, which takes over and drops the old cache ...
    await page.reload();
    await waitFor(async () => { const k = await cacheNames(); return k.length === 1 && k[0] !== oldCache; }, 10000, 'the new cache alone');
    // ... and the one after runs the new build.
    await page.reload();
    await programStarted(page);
    assert.match(await page.evaluate(() => fetch('whatsnew.txt').then((r) => r.text())), /A change of the next build\./);
    await context.setOffline(true);
    await page.reload();
    await programStarted(page);
    assert.match(await page.evaluate(() => fetch('whatsnew.txt').then((r) => r.text())), /A change of the next build\./, 'kept for offline');
  } finally {
    await context.close();
    await served.close();
    rmSync(copy, { recursive: true, force: true });
  }
});

test('opened as a file: the page plays silently and says so once', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(join(process.env.BW_SITE, 'index.html')).href);
  await programStarted(page);
  await page.selectOption('#CB_Sound', { label: 'Windows MM' });
  await page.click('#Puls_Play');
  await page.click('#boxes .modal button');
  await page.waitForSelector('#Form1:not([hidden])');
  const gameA = await pointOf(page, 'Puls_GameA');
  await page.mouse.click(gameA.x, gameA.y);
  await page.mouse.click(gameA.x, gameA.y);
  await page.waitForTimeout(500);
  assert.deepEqual(lines, ['Brindlewick plays silently: sounds need the page served over http(s), not opened from a file.']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a browser without WebAssembly: one plain sentence', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => { delete window.WebAssembly; });
  const page = await context.newPage();
  await page.goto(site.url);
  await page.waitForSelector('#unsupported:not([hidden])');
  assert.equal(await page.textContent('#unsupported'), 'Brindlewick needs a browser that runs WebAssembly: any current Firefox, Chrome, Edge or Safari does.');
  assert.equal(await page.isHidden('#launcher'), true);
  await context.close();
});
