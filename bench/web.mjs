// The site's figures in Debian's headless Chromium, each beside a bare page in the same run:
//   1. first load: bytes transferred as served compressed (gzip), at a device pixel ratio of 1
//      and of 2, until the page and its service worker are idle;
//   2. navigation to the launcher's first paint, and PLAY to the handheld's first paint, beside
//      a bare page with one canvas and one picture;
//   3. page CPU (Performance.getMetrics TaskDuration) idle in Time1 over 30 s and in Game B
//      with a key every 150 ms, beside an empty page and a page ticking once a second;
//   4. key event to the canvas changed, median and 99th percentile over 200 presses.
// Run: make bench-web (tests/web/run.sh build-web/site build/web-tests bench/web.mjs).
import { mkdtempSync, copyFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { serveSite } from '../tools/serve-site.mjs';

const { chromium } = await import(pathToFileURL(join(process.env.BW_NODE_MODULES, 'playwright-core', 'index.mjs')));
const siteDir = process.env.BW_SITE;
const SECONDS = Number(process.env.BW_BENCH_SECONDS || 30);

// The bare page: one canvas and one picture drawn into it, at a click too.
const bareDir = mkdtempSync(join(tmpdir(), 'bw-bare-'));
copyFileSync(join(siteDir, 'pictures/Im_Base.jpg'), join(bareDir, 'Im_Base.jpg'));
writeFileSync(join(bareDir, 'index.html'), `<!doctype html><meta charset="utf-8"><title>bare</title>
<canvas id="c" width="540" height="358"></canvas><button id="b">go</button>
<script>const i = new Image(); i.src = 'Im_Base.jpg';
i.decode().then(() => { document.getElementById('c').getContext('2d').drawImage(i, 0, 0); window.bwReady = true; });
document.getElementById('b').addEventListener('click', () => { window.bwClick = performance.now();
  document.getElementById('c').getContext('2d').drawImage(i, 1, 1);
  requestAnimationFrame(() => { window.bwShown = performance.now(); }); });</script>`);
writeFileSync(join(bareDir, 'empty.html'), '<!doctype html><title>empty</title>');
// The floor of a clock: a page whose only work is one setTimeout a second, as the handheld's
// clock ticks each second in Time1.
writeFileSync(join(bareDir, 'ticker.html'), `<!doctype html><title>ticker</title>
<script>(function tick() { setTimeout(tick, 1000 - (performance.now() % 1000)); })();</script>`);

const site = await serveSite(siteDir);
const bare = await serveSite(bareDir);
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)]; };
const fmt = (x) => x.toFixed(1);
const programStarted = (page) => page.waitForFunction(() => window.bwPage !== undefined);

async function newPage(dpr = 1) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 }, deviceScaleFactor: dpr });
  const page = await context.newPage();
  return { context, page };
}

// 1. Bytes of a first visit, the service worker's own fetches included.
async function firstLoad(dpr) {
  const { context, page } = await newPage(dpr);
  let bytes = 0;
  context.on('requestfinished', async (request) => {
    const sizes = await request.sizes().catch(() => null);
    if (sizes) bytes += sizes.responseBodySize + sizes.responseHeadersSize;
  });
  await page.goto(site.url);
  await programStarted(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(3000);  // the handheld's pictures and the worker's cache
  await context.close();
  return bytes;
}

const firstPaint = (page) => page.evaluate(() => new Promise((done) => {
  const look = () => {
    const e = performance.getEntriesByName('first-contentful-paint')[0];
    if (e) done(e.startTime); else setTimeout(look, 20);
  };
  look();
}));

// 2. Navigation to the first paint, and a click to the next frame with the drawing.
async function paints() {
  const out = { launcher: [], bare: [], play: [], bareClick: [] };
  for (let i = 0; i < 15; ++i) {
    let { context, page } = await newPage();
    await page.goto(`${site.url}?no-sw`);
    out.launcher.push(await firstPaint(page));
    await programStarted(page);
    await page.selectOption('#CB_Sound', { label: 'Windows MM' });
    await page.evaluate(() => {
      document.getElementById('Puls_Play').addEventListener('click', () => { window.bwClick = performance.now(); }, { capture: true });
      // The canvas is drawn while the launcher is up; it comes into view with PLAY.
      const canvas = document.getElementById('Form1');
      new MutationObserver(() => {
        if (!canvas.hidden) requestAnimationFrame(() => { window.bwShown = window.bwShown || performance.now(); });
      }).observe(canvas, { attributes: true });
    });
    await page.waitForTimeout(500);  // the handheld's pictures are in
    await page.click('#Puls_Play');
    await page.waitForFunction(() => window.bwShown);
    out.play.push(await page.evaluate(() => window.bwShown - window.bwClick));
    await context.close();
    ({ context, page } = await newPage());
    await page.goto(bare.url);
    out.bare.push(await firstPaint(page));
    await page.waitForFunction(() => window.bwReady);
    await page.click('#b');
    await page.waitForFunction(() => window.bwShown);
    out.bareClick.push(await page.evaluate(() => window.bwShown - window.bwClick));
    await context.close();
  }
  return out;
}

async function taskSeconds(page, during) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const read = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await read();
  await during();
  return (await read()) - before;
}

async function startGameB(page) {
  await page.goto(`${site.url}?no-sw`);
  await programStarted(page);
  await page.selectOption('#CB_Sound', { label: 'Windows MM' });
  await page.click('#Puls_Play');
  await page.click('#boxes .modal button');
  const r = await page.locator('#Form1').boundingBox();
  const gameB = { x: r.x + (463 * r.width) / 540, y: r.y + (75 * r.height) / 358 };
  await page.mouse.click(gameB.x, gameB.y);
  await page.mouse.click(gameB.x, gameB.y);
  await page.waitForTimeout(3300);
}

const KEYS = ['ArrowLeft', 'Control', 'ArrowRight', 'Control'];

async function bareIdle(file) {
  const { context, page } = await newPage();
  await page.goto(`${bare.url}${file}`);
  await page.waitForTimeout(1000);
  const seconds = await taskSeconds(page, () => page.waitForTimeout(SECONDS * 1000));
  await context.close();
  return seconds;
}

// 3. CPU idle in Time1, in play, and of an empty page and of a page ticking once a second.
async function cpu() {
  let { context, page } = await newPage();
  await page.goto(`${site.url}?no-sw`);
  await programStarted(page);
  await page.selectOption('#CB_Sound', { label: 'Windows MM' });
  await page.click('#Puls_Play');
  await page.click('#boxes .modal button');
  const r = await page.locator('#Form1').boundingBox();
  await page.mouse.click(r.x + (124 * r.width) / 540, r.y + (77 * r.height) / 358);  // Time1
  await page.mouse.move(0, 0);
  await page.waitForTimeout(1000);
  const idle = await taskSeconds(page, () => page.waitForTimeout(SECONDS * 1000));
  await context.close();

  ({ context, page } = await newPage());
  await startGameB(page);
  const playing = await taskSeconds(page, async () => {
    const end = Date.now() + SECONDS * 1000;
    for (let i = 0; Date.now() < end; ++i) {
      await page.keyboard.press(KEYS[i % KEYS.length]);
      await page.waitForTimeout(150);
    }
  });
  await context.close();

  const [empty, ticker] = [await bareIdle('empty.html'), await bareIdle('ticker.html')];
  return { idle, playing, empty, ticker };
}

// 4. From the key event to the canvas drawn: the page paints inside the key's own handler.
async function keyLatency() {
  const { context, page } = await newPage();
  await context.addInitScript(() => {
    window.bwLatencies = [];
    let pressed = null;
    window.addEventListener('keydown', (e) => { pressed = e.timeStamp; }, { capture: true });
    window.bwPainted = () => {
      if (pressed !== null) window.bwLatencies.push(performance.now() - pressed);
      pressed = null;
    };
  });
  await startGameB(page);
  for (let i = 0; i < 200; ++i) {
    await page.keyboard.press(i % 2 ? 'ArrowRight' : 'ArrowLeft');
    await page.waitForTimeout(60);
  }
  const latencies = await page.evaluate(() => window.bwLatencies);
  await context.close();
  return latencies;
}

try {
  const bytes1 = await firstLoad(1);
  const bytes2 = await firstLoad(2);
  console.log(`first load, compressed: ${fmt(bytes1 / 1024)} KB at a device pixel ratio of 1, ${fmt(bytes2 / 1024)} KB at 2`);
  const p = await paints();
  console.log(`navigation to first paint (median of 15): launcher ${fmt(median(p.launcher))} ms, bare page ${fmt(median(p.bare))} ms, ratio ${(median(p.launcher) / median(p.bare)).toFixed(2)}`);
  console.log(`click to first paint (median of 15): PLAY to handheld ${fmt(median(p.play))} ms, bare page ${fmt(median(p.bareClick))} ms, ratio ${(median(p.play) / median(p.bareClick)).toFixed(2)}`);
  const c = await cpu();
  console.log(`page CPU over ${SECONDS} s: Time1 idle ${fmt(c.idle * 1000)} ms, Game B with a key every 150 ms ${fmt(c.playing * 1000)} ms, empty page ${fmt(c.empty * 1000)} ms, a page ticking once a second ${fmt(c.ticker * 1000)} ms; idle/empty ${(c.idle / c.empty).toFixed(2)}, idle/ticking ${(c.idle / c.ticker).toFixed(2)}`);
  const l = await keyLatency();
  console.log(`key to canvas over ${l.length} painted presses of 200: median ${l.length ? median(l).toFixed(2) : '-'} ms, 99th percentile ${l.length ? pct(l, 99).toFixed(2) : '-'} ms`);
} finally {
  await browser.close();
  await site.close();
  await bare.close();
  rmSync(bareDir, { recursive: true, force: true });
}
