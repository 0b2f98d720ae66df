// The site in a real browser: Debian's Chromium, Firefox ESR or WebKitGTK (BW_ENGINE), each
// through its own driver behind the page interface of engines.mjs. The canvas's pixels are
// read against the pictures, as the desktop's e2e tests read the window. The game's own
// tables are tested natively; here the page's side: what it shows, what it takes as input,
// what it keeps, what it plays, and that it works offline.
// Run through tests/web/run.sh (BW_SITE, BW_NODE_MODULES, BW_ENGINE).
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { serveSite } from '../../tools/serve-site.mjs';
import { launchEngine } from './engines.mjs';
import { readPng } from './png.mjs';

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

const engine = await launchEngine(process.env.BW_ENGINE || 'chromium');
// WebKit's driver now and then loses its page on a busy machine (an action answered with an
// empty "unknown error", then no script result it can read): a case that ends on an error of
// the driver's, never on an assertion, runs once more, in a browser of its own.
const lostByDriver = (e) => engine.name === 'webkit' && /^WebDriver \//.test(e?.message ?? '');
function test(name, ...rest) {
  const fn = rest.pop();
  return nodeTest(name, ...rest, async (t) => {
    try {
      return await fn(t);
    } catch (e) {
      if (!lostByDriver(e)) throw e;
      process.stderr.write(`webkit: "${name}" ended on ${e.message}; run once more\n`);
      return fn(t);
    }
  });
}
// Why a case does not run in this engine, or false when it does.
const unless = (can, why) => !engine.can[can] && `${engine.name}: ${why}`;
const NO_INIT_SCRIPT = "its WebDriver runs no script before the page's own";

let site;
before(async () => { site = await serveSite(process.env.BW_SITE); });
after(async () => {
  await engine.close();
  await site?.close();
});

// A fresh profile (empty storage, no service worker), with `stored` as the settings text if
// given: written on the site's origin before the page is opened; `prepare` does more there
// first. `tabOf` opens a second tab beside that page instead, with its storage.
async function open({ dpr = 1, touch = false, width = 1000, height = 700, query = '?selfcheck&no-sw', stored = null,
                      prepare = null, siteData = true, tabOf = null } = {}) {
  const page = tabOf ? await tabOf.newTab() : await engine.open({ width, height, dpr, touch, siteData });
  // Every AudioContext the page makes, to see what state its end leaves them in (where a
  // script can run before the page's own; elsewhere those the page's sounds play on).
  if (engine.can.initScript) {
    await page.initScript(() => {
      window.bwContexts = [];
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(...a) { super(...a); window.bwContexts.push(this); }
      };
    });
  }
  if (stored !== null || prepare) {
    await page.goto(`${site.url}readme.txt`);
    if (stored !== null) await page.evaluate(({ key, text }) => localStorage.setItem(key, text), { key: STORAGE_KEY, text: stored });
    if (prepare) await prepare(page);
  }
  await page.goto(site.url + query);
  await programStarted(page);
  return page;
}

// Every buffer source started, by the length of its buffer: each sound call that reaches
// Web Audio. Sounds start only after PLAY, so the count may begin once the program runs.
const countSounds = (page) => page.evaluate(() => {
  window.bwStarted = [];
  window.bwContexts = window.bwContexts || [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...a) {
    window.bwStarted.push(this.buffer ? this.buffer.length : -1);
    if (!window.bwContexts.includes(this.context)) window.bwContexts.push(this.context);
    return start.apply(this, a);
  };
});

// The launcher shows at once from the page's HTML; the program takes it over when it starts.
const programStarted = async (page) => {
  await page.waitForFunction(() => window.bwPage !== undefined, undefined, { what: 'the program' });
  await countSounds(page);
};

async function play(page, entry = 'Windows MM', { notice = true } = {}) {
  await page.select('#CB_Sound', entry);
  await page.click('#Puls_Play');
  await page.waitForSelector('#Form1');
  if (notice) await page.click('#boxes .modal button');
  await picturesDrawn(page);
}

const picturesDrawn = (page) => page.waitForFunction(() => {
  const c = document.getElementById('Form1');
  return c.width > 0 && c.getContext('2d').getImageData(c.width >> 1, c.height - 5, 1, 1).data[3] === 255;
}, undefined, { what: 'the pictures drawn' });

// How much of a segment shows: the share of its picture's black pixels that are black on
// the canvas, checking each as a block of N x N device pixels. `picture` is the segment
// whose picture is looked for (a readout cell shows a glyph's); `canvas` the id of the canvas
// read (a frame a test kept, rather than the handheld's).
function segmentShown(page, name, picture = name, canvas = 'Form1') {
  return page.evaluate(async ({ at, picture, canvas }) => {
    const c = document.getElementById(canvas);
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
  }, { at: place[name], picture, canvas });
}
const lit = async (page, name, picture, canvas) => (await segmentShown(page, name, picture, canvas)) > 0.99;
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
  const r = await page.box('#Form1');
  const at = place[name];
  return { x: r.x + ((at.x + at.w / 2) * r.width) / 540, y: r.y + ((at.y + at.h / 2) * r.height) / 358 };
}
async function clickControl(page, name) {
  const p = await pointOf(page, name);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.up();
}
async function rightClick(page, x, y) {
  await page.mouse.move(x, y);
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
}
const listIndex = (page) => page.evaluate(() => document.getElementById('CB_Sound').selectedIndex);
const disabled = (page, selector) => page.evaluate((s) => document.querySelector(s).disabled, selector);
const modalCount = (page) => page.evaluate(() => document.querySelectorAll('#boxes .modal').length);
const settings = (page) => page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY);
const stored = async (page, name) => {
  const m = (await settings(page) || '').match(new RegExp(`"${name}"="(-?\\d+)"`));
  return m ? Number(m[1]) : undefined;
};
const regText = (values) => ['Windows Registry Editor Version 5.00', '',
  '[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]',
  ...Object.entries(values).map(([k, v]) => `"${k}"="${v}"`), ''].join('\r\n');

// Web Audio runs: the browser has let the context start after PLAY.
const audioRunning = (page) => page.waitForFunction(() => window.bwPage.sound.running(), undefined, { what: 'Web Audio running' });

// Whether a ball flies in a lane (on the canvas of that id).
async function ballShown(page, lane, canvas) {
  for (const step of 'ABCD') if (await lit(page, `Im_Sparo${lane}${step}`, undefined, canvas)) return true;
  return false;
}

// The player's lane: which of the three cats shows.
async function playerLane(page) {
  for (const lane of [1, 2, 3]) if (await lit(page, `Im_Omino${lane}`)) return lane;
  return 0;
}

test('the launcher: texts, the sound list, PLAY disabled without a choice, real links', async () => {
  const page = await open();
  assert.equal(await page.text('#launcher-caption'), 'About Brindlewick...');
  assert.equal(await page.text('#La_Version'), 'Version S3/1.00');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#CB_Sound option')].map((x) => x.textContent)),
                   ['Windows MM', 'DirectSound', '(no sound)']);
  assert.equal(await listIndex(page), -1);
  assert.equal(await disabled(page, '#Puls_Play'), true);
  assert.equal(await page.evaluate(() => document.getElementById('La_Http').getAttribute('href')), 'http://www.brindlewick.example/');
  assert.equal(await page.evaluate(() => document.getElementById('La_Email').getAttribute('href')), 'mailto:author@brindlewick.example');
  // The launcher's picture is the one of the site, fully loaded.
  assert.equal(await page.evaluate(() => { const i = document.getElementById('Im_Piccina'); return i.complete && i.naturalWidth; }), 200);
  // The program has rehearsed PLAY on a page of its own: nothing of it reached this one.
  await page.waitForFunction(() => performance.getEntriesByName('brindlewick-rehearsed').length === 1);
  assert.equal(await listIndex(page), -1);
  assert.equal(await disabled(page, '#Puls_Play'), true);
  assert.equal(await page.shown('#Form1'), false);
  assert.equal(await page.shown('#launcher'), true);
  assert.equal(await modalCount(page), 0);
  assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY), null);
  assert.deepEqual(await page.evaluate(() => window.bwStarted), []);
  await page.select('#CB_Sound', 'DirectSound');
  assert.equal(await disabled(page, '#Puls_Play'), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('PLAY at a device pixel ratio of 2: the notice once, the fully lit display in crisp blocks, the stored choice', async () => {
  const page = await open({ dpr: 2, width: 1200, height: 800 });
  await page.select('#CB_Sound', 'Windows MM');
  await page.click('#Puls_Play');
  await page.waitForSelector('#boxes .modal');
  assert.match(await page.text('#boxes .modal'), /This game lacks the instructions browser and box picture/);
  assert.equal(await page.text('#boxes .caption'), 'Brindlewick (Orvane) Simulator');
  await page.click('#boxes .modal button');
  await picturesDrawn(page);
  // 2400 x 1600 device pixels hold the handheld 4 times; the canvas is never resampled.
  const size = await page.evaluate(() => { const c = document.getElementById('Form1'); return [c.width, c.height, c.getBoundingClientRect().width]; });
  assert.deepEqual(size, [2160, 1432, 1080]);
  for (const name of ['Im_GameA', 'Im_Time1', 'Im_Nemico2A', 'Im_Lingua3', 'Im_Omino1', 'Im_Sparo3D', 'Im_Miss1', 'Im_Occhio2'])
    assert.ok(await lit(page, name), `${name} lit`);
  for (const cell of ['Im_NumPos1', 'Im_NumPos2', 'Im_NumPos3', 'Im_NumPos4']) assert.ok(await lit(page, cell, 'Im_Num8'), cell);
  assert.ok(await lit(page, 'Im_NumPos5', 'Im_Num8S'));
  // Centred in the viewport.
  const box = await page.box('#Form1');
  assert.deepEqual([box.x, box.y], [(1200 - 1080) / 2, (800 - 716) / 2]);
  // And again after each resize: at the same scale, and at a smaller one (3: 810 x 537).
  for (const [width, height, w, h] of [[1300, 900, 1080, 716], [1000, 700, 810, 537]]) {
    await page.resize(width, height);
    const want = [(width - w) / 2, (height - h) / 2];
    await waitFor(async () => {
      const b = await page.box('#Form1');
      return b.width === w && b.x === want[0] && b.y === want[1];
    }, 2000, `the handheld centred in ${width} x ${height}`);
  }
  assert.equal(await stored(page, 'SoundMode'), 0);
  assert.equal(await stored(page, 'FirstRun'), 1);

  await page.reload();
  await programStarted(page);
  assert.equal(await listIndex(page), 0);
  assert.equal(await disabled(page, '#Puls_Play'), false);
  await page.click('#Puls_Play');
  await page.waitForSelector('#Form1');
  await page.waitForTimeout(300);
  assert.equal(await modalCount(page), 0, 'no notice at the second start');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// How many pixels of the page's screenshot differ from `want`'s, pixels the page reads from
// the same source: `want` runs in the page and gives them with their place in device pixels.
// The page decoded both, so only placement and resampling can tell them apart.
async function pixelsDiffering(page, want) {
  // What was drawn last reaches the screen a frame or two later (WebKit's screenshot is the
  // last frame shown).
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 100)))));
  const shot = readPng(await page.screenshot());
  const { width, height, x, y, pixels } = await page.evaluate(async (want) => {
    const { width, height, data, x, y } = await (0, eval)(want)();
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width, height, x, y, pixels: btoa(text) };
  }, String(want));
  const own = Buffer.from(pixels, 'base64');
  // Only what the picture covers: outside the handheld's outline the canvas is clear.
  let differ = 0, of = 0;
  for (let row = 0; row < height; ++row)
    for (let col = 0; col < width; ++col) {
      const o = (row * width + col) * 4, s = ((y + row) * shot.width + x + col) * 4;
      if (own[o + 3] !== 255) continue;
      ++of;
      if (Math.abs(own[o] - shot.rgba[s]) + Math.abs(own[o + 1] - shot.rgba[s + 1]) + Math.abs(own[o + 2] - shot.rgba[s + 2]) > 3) ++differ;
    }
  return { differ, of, at: [x, y] };
}

// The launcher's picture as its own file for this ratio has it, where it stands.
const launcherPicture = async () => {
  const img = document.getElementById('Im_Piccina');
  const own = new Image();
  own.src = img.currentSrc;
  await own.decode();
  const probe = Object.assign(document.createElement('canvas'), { width: own.width, height: own.height }).getContext('2d');
  probe.drawImage(own, 0, 0);
  const r = img.getBoundingClientRect(), dpr = devicePixelRatio;
  return Object.assign(probe.getImageData(0, 0, own.width, own.height), { x: r.x * dpr, y: r.y * dpr });
};
// The canvas's own pixels, where it stands.
const canvasPicture = () => {
  const c = document.getElementById('Form1');
  const r = c.getBoundingClientRect(), dpr = devicePixelRatio;
  return Object.assign(c.getContext('2d').getImageData(0, 0, c.width, c.height), { x: r.x * dpr, y: r.y * dpr });
};

// Each ratio the engine's driver can give; pictures come drawn for whole ratios only, so at
// 1.25 the launcher's is resampled by design and only the canvas is read.
for (const dpr of engine.can.ratios) {
  test(`at a device pixel ratio of ${dpr} the launcher's picture and the canvas stand on whole device pixels: none differs from its own`, async () => {
    // Odd viewports: centring them would put a box on half a pixel.
    const page = await open({ dpr, width: 1001, height: 701 });
    await page.waitForFunction(() => document.getElementById('Im_Piccina').complete);
    if (Number.isInteger(dpr)) {
      const seen = await pixelsDiffering(page, launcherPicture);
      assert.deepEqual([seen.differ, seen.at.map(Number.isInteger)], [0, [true, true]], `the launcher's picture: ${JSON.stringify(seen)}`);
    }
    await play(page, '(no sound)');
    const seen = await pixelsDiffering(page, canvasPicture);
    assert.deepEqual([seen.differ, seen.at.map(Number.isInteger)], [0, [true, true]], `the canvas: ${JSON.stringify(seen)}`);
    await page.close();
  });
}

test('the sound list is the launcher\'s white list with black text, a chosen "(no sound)" too', async () => {
  const page = await open();
  await page.select('#CB_Sound', '(no sound)');
  await page.evaluate(() => document.activeElement.blur());
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 100)))));
  const shot = readPng(await page.screenshot());
  const r = await page.evaluate(() => { const b = document.getElementById('CB_Sound').getBoundingClientRect(); return { x: b.x * devicePixelRatio, y: b.y * devicePixelRatio, w: b.width * devicePixelRatio, h: b.height * devicePixelRatio }; });
  // Inside its border: the background white, the darkest of the text black.
  const inside = [];
  for (let y = Math.ceil(r.y) + 2; y < r.y + r.h - 2; ++y)
    for (let x = Math.ceil(r.x) + 2; x < r.x + r.w - 2; ++x) {
      const p = (y * shot.width + x) * 4;
      inside.push(shot.rgba[p] + shot.rgba[p + 1] + shot.rgba[p + 2]);
    }
  const white = inside.filter((v) => v >= 3 * 250).length / inside.length;
  assert.ok(white > 0.7, `white for the most part (${white.toFixed(2)})`);
  assert.ok(Math.min(...inside) < 3 * 40, `black text (darkest ${Math.min(...inside)})`);
  await page.close();
});

test('a screen that fits the handheld more than four times: the body drawn at that scale from its own picture', async () => {
  const page = await open({ width: 2800, height: 1900 });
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
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The window shape's rectangles as stored: [left, top, right, bottom], right and bottom
// exclusive, after a 4-byte length and the 32-byte header.
const regionRects = (() => {
  const bytes = readFileSync(join(root, 'assets/shape/Mask2.bin'));
  const rects = [];
  for (let at = 4 + 32; at < bytes.length; at += 16) rects.push([0, 4, 8, 12].map((o) => bytes.readInt32LE(at + o)));
  return rects;
})();
const inRegion = (x, y) => regionRects.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b);

test('at 3x the outline is smooth where the rectangles would be a stair, drawn only inside them; clicks go by the rectangles', async () => {
  const page = await open({ width: 1700, height: 1150 });
  await play(page, '(no sound)');
  const n = 3, corner = 60 * n;  // the top-left corner, in device pixels
  const canvas = await page.evaluate(({ rects, corner }) => {
    const c = document.getElementById('Form1');
    const n = c.width / 540;
    const all = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const inside = (x, y) => rects.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b);
    let drawnOutside = 0;
    for (let y = 0; y < c.height; ++y)
      for (let x = 0; x < c.width; ++x)
        if (all[(y * c.width + x) * 4 + 3] !== 0 && !inside(Math.floor(x / n), Math.floor(y / n))) ++drawnOutside;
    const alpha = [];
    for (let y = 0; y < corner; ++y) for (let x = 0; x < corner; ++x) alpha.push(all[(y * c.width + x) * 4 + 3]);
    return { n, drawnOutside, alpha };
  }, { rects: regionRects, corner });
  assert.equal(canvas.n, n);
  assert.equal(canvas.drawnOutside, 0, 'no pixel drawn outside the rectangles');
  const partly = canvas.alpha.filter((a) => a > 0 && a < 255).length;
  assert.ok(partly >= corner, `the corner's edge pixels partly covered (${partly})`);

  // On the screen: per device row, the first column that is not the page behind. A stair
  // moves it by whole steps of 3 only.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 100)))));
  const shot = readPng(await page.screenshot());
  const box = await page.box('#Form1');
  const at = (x, y) => ((box.y + y) * shot.width + box.x + x) * 4;
  const behind = at(-10, 10);
  const differs = (p) => Math.abs(shot.rgba[p] - shot.rgba[behind]) + Math.abs(shot.rgba[p + 1] - shot.rgba[behind + 1]) +
    Math.abs(shot.rgba[p + 2] - shot.rgba[behind + 2]) > 6;
  const edges = [];
  for (let y = 30; y < 90; ++y) {
    let x = 0;
    while (x < corner && !differs(at(x, y))) ++x;
    edges.push(x);
  }
  const moves = edges.slice(1).map((x, i) => edges[i] - x);
  assert.ok(moves.some((d) => d > 0 && d < n), `the edge moves by less than a step somewhere: ${edges.join(' ')}`);

  // A pixel of the rectangles that the smooth line leaves clear takes the click; the one
  // beside it, outside the rectangles, does not.
  let clear = null;
  for (let y = 0; y < 60 && !clear; ++y)
    for (let x = 1; x < 60 && !clear; ++x)
      if (inRegion(x, y) && !inRegion(x - 1, y) && canvas.alpha[(y * n + 1) * corner + x * n + 1] === 0) clear = { x, y };
  assert.ok(clear, 'a pixel of the rectangles left clear at the corner');
  const centre = (x, y) => [box.x + (x + 0.5) * n, box.y + (y + 0.5) * n];
  await rightClick(page, ...centre(clear.x - 1, clear.y));
  await page.waitForTimeout(300);
  assert.equal(await page.shown('#menu'), false, `no menu from (${clear.x - 1}, ${clear.y}), outside the rectangles`);
  await rightClick(page, ...centre(clear.x, clear.y));
  await page.waitForSelector('#menu', { timeout: 2000 });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Time shifts through the clock modes, its picture pressed while held; hints as tooltips', async () => {
  const page = await open();
  await play(page, '(no sound)');
  const title = () => page.evaluate(() => document.getElementById('Form1').title);
  const time = await pointOf(page, 'Puls_Time');
  await page.mouse.move(time.x, time.y);
  assert.equal(await title(), 'Click to shift through time modes');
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
  assert.equal(await title(), "Press 'CTRL' or 'ALT' key to shoot");
  assert.equal(await stored(page, 'SoundMode'), 2);
  await page.close();
});

test('Game B with sound: the cat moved by the keys, a ball thrown, every sound call reaching Web Audio', async () => {
  const page = await open();
  await play(page, 'Windows MM');
  await audioRunning(page);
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
  await page.waitForSelector('#ended');
  await waitFor(async () => (await audio())[1][0] === 'suspended', 2000, 'the audio context suspended');
  assert.deepEqual(await audio(), [0, ['suspended']]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the first second after PLAY: a sound asked for before Web Audio runs is dropped, the game waits for nothing', async () => {
  const page = await open();
  await page.evaluate(() => {
    // Each play call, and whether the context ran when it came.
    window.bwAsked = [];
    const sound = window.bwPage.sound, playOne = sound.play.bind(sound);
    sound.play = (id) => { window.bwAsked.push(sound.running()); playOne(id); };
  });
  await play(page, 'Windows MM');
  await page.evaluate(() => { window.bwStarted = []; });  // the notice's beep is no sound of the game
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB', 1000);  // the game starts at once, whether the sound runs or not
  await audioRunning(page);
  await page.waitForTimeout(300);
  const { asked, started } = await page.evaluate(() => ({ asked: window.bwAsked, started: window.bwStarted }));
  assert.ok(asked.length >= 1, 'the start sound asked for');
  assert.equal(started.length, asked.filter(Boolean).length, `only what was asked while the context ran plays (${JSON.stringify(asked)})`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('touch: taps start Game B, the Move and Throw keys play, a long press opens the menu', { skip: unless('touch', 'its WebDriver sends touch as mouse') }, async () => {
  const page = await open({ touch: true, width: 740, height: 360 });
  await play(page, '(no sound)');
  const tap = async (name) => { const p = await pointOf(page, name); await page.touch.tap(p.x, p.y); };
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
  const body = await pointOf(page, 'Im_Base');
  await page.touch.start(body.x - 150, body.y + 120);
  await page.waitForSelector('#menu', { timeout: 2000 });
  await page.touch.end();
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).touchAction), 'none');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// In a window of 740 x 360 a menu opened near the bottom right stands clamped to the corner,
// so a long press at an entry's place has that entry appear under the finger.
test('a long press that opens the menu chooses nothing as the finger lifts, at every entry; a tap then chooses', { skip: unless('touch', 'its WebDriver sends touch as mouse') }, async () => {
  const page = await open({ touch: true, width: 740, height: 360, stored: regText({ SoundMode: 2, FirstRun: 1, HiScoreA: 0, HiScoreB: 120 }) });
  await play(page, '(no sound)', { notice: false });
  await page.evaluate(() => { window.bwOpened = []; window.open = (url) => { window.bwOpened.push(url); return null; }; });
  const corner = { x: 610, y: 346 };
  const longPress = async (at) => {
    await page.touch.start(at.x, at.y);
    await page.waitForSelector('#menu', { timeout: 2000 });
    await page.touch.end();
  };
  await longPress(corner);
  const entries = await page.evaluate(() => [...document.querySelectorAll('#menu .item')].map((el) => {
    const r = el.getBoundingClientRect();
    return { caption: el.firstChild.textContent, x: 610, y: Math.round(r.y + r.height / 2) };
  }));
  await page.keyboard.press('Escape');
  assert.equal(entries.length, 6);
  const nothingDone = () => page.evaluate(() => ({ about: !document.getElementById('about').hidden,
    ended: !document.getElementById('ended').hidden, opened: window.bwOpened.length }));
  for (const entry of entries) {
    await longPress(entry);
    await page.waitForTimeout(200);
    assert.equal(await page.shown('#menu'), true, `the menu stays after the lift on ${entry.caption}`);
    assert.deepEqual(await nothingDone(), { about: false, ended: false, opened: 0 }, entry.caption);
    assert.equal(await stored(page, 'HiScoreB'), 120, entry.caption);
    await page.keyboard.press('Escape');
  }
  const reset = entries.find((e) => e.caption === 'Reset Hiscores');
  await longPress(reset);
  await page.touch.tap(reset.x, reset.y);
  await waitFor(async () => (await stored(page, 'HiScoreB')) === 0, 2000, 'the tap choosing Reset Hiscores');
  assert.equal(await page.shown('#menu'), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a stored record shows at the game start; Reset Hiscores from the menu is kept; Esc ends, Start again returns', async () => {
  const page = await open({ stored: regText({ SoundMode: 2, FirstRun: 1, HiScoreA: 0, HiScoreB: 120 }) });
  assert.equal(await listIndex(page), 2);
  await play(page, '(no sound)', { notice: false });
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB');
  // 120 in the large cells, right-aligned: _ 1 2 0.
  assert.ok(await lit(page, 'Im_NumPos2', 'Im_Num1'));
  assert.ok(await lit(page, 'Im_NumPos3', 'Im_Num2'));
  assert.ok(await lit(page, 'Im_NumPos4', 'Im_Num0'));

  const body = await pointOf(page, 'Im_Base');
  await rightClick(page, body.x - 150, body.y + 120);
  await page.waitForSelector('#menu');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#menu .item')].map((i) => [i.textContent, i.classList.contains('disabled'), i.classList.contains('default')])),
    [['About...F1', false, true], ["View 'Readme.txt'F2", false, false], ["View 'Whatsnew.txt'F3", true, false],
     ["Open 'Manual.exe'F4", true, false], ['Reset Hiscores', false, false], ['ExitEsc', false, false]]);
  await page.click('#menu .item', { text: 'Reset Hiscores' });
  await waitFor(async () => (await stored(page, 'HiScoreB')) === 0, 2000, 'the reset record');
  assert.equal(await stored(page, 'HiScoreA'), 0);

  // F3 and F4 are disabled: they open nothing. F2 held down opens the readme once, however
  // often the key repeats. Esc is Exit.
  await page.keyboard.press('F3');
  await page.keyboard.press('F4');
  await page.waitForTimeout(500);
  assert.equal((await page.tabs()).length, 0, 'no page from F3 or F4');
  assert.equal(await page.shown('#ended'), false);
  for (let i = 0; i < 4; ++i) await page.keyboard.down('F2');  // the later ones repeat
  await page.keyboard.up('F2');
  await waitFor(async () => (await page.tabs()).length > 0, 5000, 'the readme');
  await page.waitForTimeout(500);
  const opened = await page.tabs();
  assert.deepEqual(await Promise.all(opened.map(async (t) => new URL(await t.url()).pathname)), ['/readme.txt']);
  await opened[0].close();
  await page.front();
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended');
  assert.equal(await page.shown('#Form1'), false);
  await page.click('#start-again');
  await page.waitForTimeout(200);  // the reload has begun
  await programStarted(page);
  await play(page, '(no sound)', { notice: false });
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB');
  assert.ok(await lit(page, 'Im_NumPos4', 'Im_Num0'), 'the reset record, 0');
  assert.ok(await dark(page, 'Im_NumPos3', 'Im_Num2'));
  await page.close();
});

// The five WAVs held back by the host until the test lets them go; `missing` then answers
// "Not found". `use` runs with them held; they are let go at its end whatever happened.
async function withSoundsHeld(missing, use) {
  const held = site.hold((path) => /^\/SOUND\/\w+\.wav$/.test(path));
  if (missing) site.missing.add(`/SOUND/${missing}`);
  try {
    return await use(held);
  } finally {
    held.release();
    site.holds.splice(site.holds.indexOf(held), 1);
    site.missing.delete(`/SOUND/${missing}`);
  }
}

test('PLAY waits for no sound download: the handheld comes at once, and the sounds play once they are there', async () => {
  for (const [entry, missing] of [['(no sound)'], ['Windows MM'], ['DirectSound', 'Start.wav']]) {
    await withSoundsHeld(missing, async (held) => {
      const page = await open();
      await page.select('#CB_Sound', entry);
      await page.click('#Puls_Play');
      await page.waitForSelector('#Form1', { timeout: 2000 });
      await page.waitForSelector('#boxes .modal');
      assert.match(await page.text('#boxes .modal'), /This game lacks/, `${entry}: the notice, no error box`);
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
      assert.deepEqual(page.console.filter((l) => l.includes('Start.wav')),
        missing ? ['Brindlewick plays without ./SOUND/Start.wav: it turned out missing or damaged after PLAY.'] : []);
      assert.equal(await modalCount(page), 0);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

test('two PLAY clicks while the sounds download are one PLAY', async () => {
  await withSoundsHeld(null, async (held) => {
    // Nothing of the settings is written before PLAY (the launcher's test reads them empty).
    const page = await open();
    await page.evaluate((key) => {
      window.bwWrites = 0;  // the settings written, each time
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) { if (k === key) ++window.bwWrites; return setItem.call(this, k, v); };
      const sound = window.bwPage.sound, load = sound.load.bind(sound);
      window.bwLoads = 0;
      sound.load = (name) => { ++window.bwLoads; return load(name); };
    }, STORAGE_KEY);
    await page.select('#CB_Sound', 'Windows MM');
    await page.evaluate(() => { const play = document.getElementById('Puls_Play'); play.click(); play.click(); });
    held.release();
    await page.waitForSelector('#boxes .modal');
    await page.waitForTimeout(500);
    assert.equal(await modalCount(page), 1, 'one notice');
    assert.deepEqual(await page.evaluate(() => [window.bwLoads, window.bwWrites]), [5, 2], 'five loads; "SoundMode" and "FirstRun" written once');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('the start-up timer waits for the notice: fully lit while it is up, the clock 30 s after its OK', { skip: unless('virtualTime', 'its driver has no virtual time') }, async () => {
  const page = await open();
  await page.select('#CB_Sound', 'Windows MM');
  await page.click('#Puls_Play');
  await page.waitForSelector('#boxes .modal');
  // The notice is read for longer than the timer's 30 s (in the browser's virtual time).
  const cdp = await page.context.newCDPSession(page.raw);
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
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("another tab's writes are seen: its Reset Hiscores is not undone here, its marker read", { skip: unless('secondTab', 'each of its pages is a browser of its own, sharing no storage with another') }, async () => {
  const first = await open({ stored: regText({ SoundMode: 2, HiScoreB: 120 }) });
  const second = await open({ tabOf: first });  // both at the launcher, with the record 120
  await first.front();
  await play(first, '(no sound)');  // the first-run notice here ...
  const body = await pointOf(first, 'Im_Base');
  await rightClick(first, body.x - 150, body.y + 120);
  await first.click('#menu .item', { text: 'Reset Hiscores' });
  await waitFor(async () => (await stored(first, 'HiScoreB')) === 0, 2000, 'the reset record');
  // ... and none in the other tab, whose PLAY writes its mode over the reset settings.
  await second.front();
  await play(second, '(no sound)', { notice: false });
  await second.waitForTimeout(300);
  assert.equal(await modalCount(second), 0, 'the marker the first tab wrote');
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
  await second.close();
  await first.close();
});

// The key comes from the page's own script at the end of the task that held the thread: in
// every engine it is handled before any timer, as a real key waiting behind a long task may be.
// The cat and the blocker both start in the middle lane and the blocker stays there for
// 200 ms at least, so the ball shows for one 80 ms step only and is absorbed: the frame the
// key painted is kept and read, as a driver's probes after it may come too late (Firefox's
// take some 45 ms a segment).
test('a key pressed while the page was held past a due tick comes after that tick: the ball flies', async () => {
  const page = await open();
  await play(page, '(no sound)');
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');  // the game starts: the controls come on 3000 ms later
  await waitLit(page, 'Im_GameB');
  const lane = await playerLane(page);  // no move before the controls come on
  // The page's thread busy past that tick (and before the first enemy's, at 3400 ms), then
  // Ctrl pressed and released at once, before the browser has run any timer.
  await page.evaluate(() => {
    const handheld = document.getElementById('Form1');
    let keySent = false;
    window.bwPainted = () => {
      if (!keySent || document.getElementById('bw-after-key')) return;
      const frame = document.createElement('canvas');
      frame.id = 'bw-after-key';
      frame.hidden = true;
      [frame.width, frame.height] = [handheld.width, handheld.height];
      frame.getContext('2d').drawImage(handheld, 0, 0);
      document.body.append(frame);
    };
    const until = performance.now() + 3200;
    while (performance.now() < until);
    keySent = true;
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Control', bubbles: true }));
    document.dispatchEvent(new KeyboardEvent('keyup', { key: 'Control', bubbles: true }));
  });
  await page.waitForFunction(() => document.getElementById('bw-after-key') !== null, undefined, { what: 'the frame the key painted' });
  assert.ok(await ballShown(page, lane, 'bw-after-key'), 'a ball in the frame the key painted');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a first visit asks the host for each file once', async () => {
  site.requests.length = 0;
  const page = await open();
  await page.waitForFunction(() => performance.getEntriesByName('brindlewick-rehearsed').length === 1);
  await play(page, 'Windows MM');
  const count = {};
  // The tab's icon is the browser's own fetch, not the page's (Chromium asks twice).
  for (const { path } of site.requests) if (!path.startsWith('/icons/')) count[path] = (count[path] || 0) + 1;
  assert.deepEqual(Object.entries(count).filter(([, n]) => n !== 1), [], JSON.stringify(count));
  assert.equal(count['/brindlewick.wasm'], 1);
  await page.close();
});

test('a missing Start.wav: the sound-folder box, "SoundMode" -1, and the end', async () => {
  site.missing.add('/SOUND/Start.wav');
  try {
    const page = await open();
    // Known to be missing by the time of PLAY (a sound still on its way is no null sample).
    await page.waitForFunction(() => window.bwPage.sound.decoded.has('./SOUND/Start.wav'));
    await page.select('#CB_Sound', 'DirectSound');
    await page.click('#Puls_Play');
    await page.waitForSelector('#boxes .modal');
    assert.equal(await page.text('#boxes .caption'), 'Error');
    assert.match(await page.text('#boxes .modal'), /Sound folder unproperly installed\. Read instructions then reinstall\./);
    assert.equal(await page.shown('#Form1'), false, 'the handheld never shows');
    await page.click('#boxes .modal button');
    await page.waitForSelector('#ended');
    assert.equal(await stored(page, 'SoundMode'), -1);
    await page.close();
  } finally {
    site.missing.delete('/SOUND/Start.wav');
  }
});

test('settings damaged by hand are read as the desktop reads them', async () => {
  const page = await open({ stored: '[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\n"SoundMode"="1"\n"FirstRun"=dword:00000001\ngarbage\u0000\n' });
  assert.equal(await listIndex(page), 1, 'the readable value is read');
  await page.click('#Puls_Play');
  await page.waitForSelector('#boxes .modal');
  // "FirstRun" has a type other than string: the store's error, in the error box.
  assert.match(await page.text('#boxes .modal'), /Invalid data type for 'FirstRun'/);
  await page.close();
});

// Fills the origin's storage to the last byte.
const fillStorage = (page) => page.evaluate(() => {
  for (let size = 1 << 22; size >= 1;) {
    try { localStorage.setItem(`fill${localStorage.length}`, 'x'.repeat(size)); } catch { size >>= 1; }
  }
});

test('a full localStorage gives the error box, and the game goes on', async () => {
  const page = await open();
  await play(page, '(no sound)');
  await clickControl(page, 'Puls_GameB');
  await clickControl(page, 'Puls_GameB');
  await waitLit(page, 'Im_GameB');
  await fillStorage(page);
  const body = await pointOf(page, 'Im_Base');
  await rightClick(page, body.x - 150, body.y + 120);
  await page.click('#menu .item', { text: 'Reset Hiscores' });
  await page.waitForSelector('#boxes .modal');
  assert.match(await page.text('#boxes .modal'), /Failed to set data for 'HiScoreA'/);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#boxes .icon').length), 1, 'the error icon');
  await page.click('#boxes .modal button');
  await page.waitForTimeout(3000);
  const lane = await playerLane(page);
  const key = lane > 1 ? 'ArrowLeft' : 'ArrowRight';
  await page.keyboard.down(key);
  await page.keyboard.up(key);
  await waitFor(async () => (await playerLane(page)) === (lane > 1 ? lane - 1 : lane + 1), 2000, 'the cat moving');
  await page.close();
});

// A browser that keeps nothing from the start: its own setting, or the origin's storage
// filled to the last byte by another page of the site.
const keepsNothing = {
  'site data off': { options: { siteData: false }, skip: unless('siteDataOff', 'its WebDriver sets no browser preference') },
  'storage full': { options: { prepare: fillStorage }, skip: false },
};
for (const [what, { options, skip }] of Object.entries(keepsNothing)) {
  test(`a browser that keeps nothing from the start (${what}): told once, and the game plays`, { skip }, async () => {
    const page = await open(options);
    try {
      await page.waitForSelector('#boxes .modal');
      assert.equal(await page.text('#boxes .caption'), 'Brindlewick (Orvane) Simulator', what);
      assert.equal(await page.text('#boxes .text'),
        'This browser keeps no data for this site: the sound mode and the high scores will be forgotten when the page is closed.');
      assert.equal(await page.evaluate(() => document.querySelectorAll('#boxes .icon').length), 0, 'a notice, not an error');
      assert.equal(await page.shown('#launcher'), true);
      await page.click('#boxes .modal button');
      // PLAY, its notice (the marker is kept for this visit only), Reset Hiscores: no error box.
      await page.select('#CB_Sound', '(no sound)');
      await page.click('#Puls_Play');
      await page.waitForSelector('#Form1');
      await page.waitForSelector('#boxes .modal');
      assert.match(await page.text('#boxes .modal'), /This game lacks the instructions browser/, what);
      await page.click('#boxes .modal button');
      await picturesDrawn(page);
      const body = await pointOf(page, 'Im_Base');
      await rightClick(page, body.x - 150, body.y + 120);
      await page.click('#menu .item', { text: 'Reset Hiscores' });
      await clickControl(page, 'Puls_GameB');
      await clickControl(page, 'Puls_GameB');
      await waitLit(page, 'Im_GameB');
      await page.waitForTimeout(300);
      assert.equal(await modalCount(page), 0, `${what}: no box after the first`);
      if (what === 'storage full') assert.equal(await settings(page), null, 'nothing was kept');
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();  // a browser of its own for the setting: it must not outlive the test
    }
  });
}

test('with the service worker in control, F2 opens the readme itself, online and offline', async () => {
  const page = await open({ query: '?selfcheck' });
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { what: 'the service worker' });
  await play(page, '(no sound)');
  const text = (name) => readFileSync(join(process.env.BW_SITE, name), 'utf8').replace(/\r\n/g, '\n').trim();
  // What a tab shows once loaded: its type, its text, and whether the worker answered it.
  const shown = async (tab) => {
    await waitFor(() => tab.evaluate(() => document.readyState === 'complete').catch(() => false), 5000, 'the tab loaded');
    return tab.evaluate(() => [document.contentType, document.body.textContent.trim(), navigator.serviceWorker.controller !== null]);
  };
  try {
    for (const offline of [false, true]) {
      site.offline = offline;
      await page.keyboard.press('F2');
      await waitFor(async () => {
        const [tab] = await page.tabs();
        return tab && /\/readme\.txt$/.test(await tab.url());
      }, 5000, 'the readme in a tab');
      const [tab] = await page.tabs();
      assert.deepEqual(await shown(tab), ['text/plain', text('readme.txt'), true], offline ? 'offline' : 'online');
      // Any other address of the site is its own file too.
      await tab.goto(`${site.url}whatsnew.txt`);
      assert.deepEqual(await shown(tab), ['text/plain', text('whatsnew.txt'), true]);
      await tab.close();
      await page.front();
    }
  } finally {
    site.offline = false;
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The service worker controls the page and has cached the whole site.
async function siteCached(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { what: 'the service worker' });
  await picturesCached(page);
}

test('offline: after the first visit the service worker serves the whole site', async () => {
  const page = await open({ query: '' });
  await siteCached(page);
  site.offline = true;
  try {
    await page.reload();
    await programStarted(page);
    await play(page, 'Windows MM');
    assert.ok(await lit(page, 'Im_Omino2'));
    assert.ok(await buttonShown(page, 'Puls_GameA'));
  } finally {
    site.offline = false;
  }
  await page.close();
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

test('a game controller: no reading before one connects; the d-pad, the stick, south, east, Start, Back and north as on the desktop', { skip: unless('initScript', NO_INIT_SCRIPT) }, async () => {
  const page = await engine.open({ width: 1000, height: 700 });
  await page.initScript(() => {
    // One standard pad whose state the test sets; every read of the Gamepad API is counted.
    window.bwPad = { id: 'Test pad', index: 0, mapping: 'standard', connected: true, timestamp: 0,
                     axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.bwPadReads = 0;
    Object.defineProperty(Navigator.prototype, 'getGamepads', { value: () => { ++window.bwPadReads; return [window.bwPad]; } });
  });
  await page.goto(`${site.url}?selfcheck&no-sw`);
  await programStarted(page);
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
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a whole game to game over in virtual time: Miss and Over reach Web Audio', { skip: unless('virtualTime', 'its driver has no virtual time') }, async () => {
  const page = await open();
  await play(page, 'Windows MM');
  await clickControl(page, 'Puls_GameA');
  await clickControl(page, 'Puls_GameA');
  await waitLit(page, 'Im_GameA');
  // Nobody plays: the enemies get through until the game is over. The page's clock and
  // timers run in the browser's virtual time, far faster than the wall's.
  const cdp = await page.context.newCDPSession(page.raw);
  const expired = new Promise((done) => cdp.on('Emulation.virtualTimeBudgetExpired', done));
  await cdp.send('Emulation.setVirtualTimePolicy', { policy: 'advance', budget: 10 * 60 * 1000 });
  await expired;
  const started = await page.evaluate(() => window.bwStarted);
  assert.ok(started.includes(WAV_FRAMES.Miss), 'the miss sound');
  assert.ok(started.includes(WAV_FRAMES.Over), 'the game-over sound');
  assert.ok(started.indexOf(WAV_FRAMES.Over) > started.lastIndexOf(WAV_FRAMES.Miss), 'Over after the last Miss');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a new build replaces the cached site at the next visit', async () => {
  // A copy of the site, served from one origin; the copy is then rebuilt in place with one
  // file changed and the service worker's version with it, as make web would make it.
  const copy = mkdtempSync(join(tmpdir(), 'bw-site-'));
  cpSync(process.env.BW_SITE, copy, { recursive: true });
  // Served as a host that lets browsers keep each file for an hour: the new worker must still
  // get the new files, not those the browser holds.
  const served = await serveSite(copy, 0, { cacheControl: 'max-age=3600' });
  const page = await engine.open({ width: 1000, height: 700 });
  try {
    await page.goto(served.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { what: 'the service worker' });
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
    served.offline = true;
    await page.reload();
    await programStarted(page);
    assert.match(await page.evaluate(() => fetch('whatsnew.txt').then((r) => r.text())), /A change of the next build\./, 'kept for offline');
  } finally {
    await page.close();
    await served.close();
    rmSync(copy, { recursive: true, force: true });
  }
});

test('opened as a file: the page plays silently and says so once', async () => {
  const page = await engine.open({ width: 1000, height: 700 });
  await page.goto(pathToFileURL(join(process.env.BW_SITE, 'index.html')).href);
  await page.waitForFunction(() => window.bwPage !== undefined, undefined, { what: 'the program' });
  await page.select('#CB_Sound', 'Windows MM');
  await page.click('#Puls_Play');
  await page.click('#boxes .modal button');
  await page.waitForSelector('#Form1');
  await clickControl(page, 'Puls_GameA');
  await clickControl(page, 'Puls_GameA');
  await page.waitForTimeout(500);
  await page.evaluate(() => 0);  // collects what the page recorded (WebKit)
  assert.deepEqual(page.console, ['Brindlewick plays silently: sounds need the page served over http(s), not opened from a file.']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a browser without WebAssembly: one plain sentence', { skip: unless('initScript', NO_INIT_SCRIPT) }, async () => {
  const page = await engine.open({ width: 1000, height: 700 });
  await page.initScript(() => { delete window.WebAssembly; });
  await page.goto(site.url);
  await page.waitForSelector('#unsupported');
  assert.equal(await page.text('#unsupported'), 'Brindlewick needs a browser that runs WebAssembly: any current Firefox, Chrome, Edge or Safari does.');
  assert.equal(await page.shown('#launcher'), false);
  await page.close();
});
