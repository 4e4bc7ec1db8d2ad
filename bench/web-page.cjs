'use strict';
// bench/web's measurements in headless Chromium (see bench/web):
//   node bench/web-page.cjs BUILD-WEB/app NATIVE-RESULTS-FOLDER
// Prints the rows of bench/run's table; exits 1 when a goal is missed.
const fs = require('fs');
const path = require('path');
const {Browser, serveFolder} = require('../web/cdp.cjs');

const page = path.resolve(process.argv[2]);
const nativeFolder = process.argv[3];
const sleep = ms => new Promise(r => setTimeout(r, ms));
const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const rows = [];
function row(what, figure, reference, ratio, goal, met) {
  rows.push([what, figure, reference, Number.isFinite(ratio) ? ratio.toFixed(3) : 'n/a', goal, met ? 'yes' : 'NO']);
}

(async () => {
  const {server, origin} = await serveFolder(page);
  const browser = await Browser.launch();
  try {
    // Navigation to the menu's first frame, at the game's own 540x960.
    const starts = [];
    for (let i = 0; i < 5; ++i) {
      const tab = await browser.newPage();
      await tab.send('Emulation.setDeviceMetricsOverride', {width: 540, height: 960, deviceScaleFactor: 1, mobile: false});
      await tab.navigate(`${origin}/dropshaft.html`);
      starts.push(await tab.waitFor('window.dropshaftFirstFrameMs', 30000));
      await browser.send('Target.closeTarget', {targetId: tab.targetId});
    }
    const start = median(starts);
    row('navigation to the menu\'s first frame, headless Chromium, 127.0.0.1', `${start.toFixed(0)} ms`, '2000 ms',
        start / 2000, '≤ 1', start <= 2000);

    // A first visit over a throttled network (DevTools' throttling, no
    // cache), served as production serves it: the menu's first frame, and
    // the bytes each file cost on the wire.
    const networks = [
      {name: 'slow 4G (9 Mbit/s, 150 ms)', bitsPerSecond: 9e6, latency: 150, goalMs: 3000},
      {name: '1.6 Mbit/s, 150 ms', bitsPerSecond: 1.6e6, latency: 150, goalMs: 10000},
    ];
    let wire = null;
    for (const network of networks) {
      const times = [];
      for (let i = 0; i < 3; ++i) {
        const tab = await browser.newPage();
        await tab.send('Emulation.setDeviceMetricsOverride', {width: 360, height: 640, deviceScaleFactor: 2, mobile: true});
        await tab.send('Network.enable');
        await tab.send('Network.setCacheDisabled', {cacheDisabled: true});
        await tab.send('Network.emulateNetworkConditions', {
          offline: false, latency: network.latency, downloadThroughput: network.bitsPerSecond / 8,
          uploadThroughput: network.bitsPerSecond / 8});
        const requests = new Map();
        const bytes = {};
        browser.listeners.push(msg => {
          if (msg.sessionId !== tab.sessionId) return;
          if (msg.method === 'Network.requestWillBeSent') requests.set(msg.params.requestId, new URL(msg.params.request.url).pathname.slice(1));
          if (msg.method === 'Network.loadingFinished' && requests.has(msg.params.requestId))
            bytes[requests.get(msg.params.requestId)] = msg.params.encodedDataLength;
        });
        await tab.navigate(`${origin}/dropshaft.html`);
        times.push(await tab.waitFor('window.dropshaftFirstFrameMs', 120000));
        wire = bytes;
        await browser.send('Target.closeTarget', {targetId: tab.targetId});
      }
      const t = median(times);
      row(`first visit to the menu's first frame, ${network.name}`, `${t.toFixed(0)} ms`, `${network.goalMs} ms`,
          t / network.goalMs, '≤ 1', t <= network.goalMs);
    }
    const wasmWire = wire && wire['dropshaft.wasm'];
    const total = wire ? Object.values(wire).reduce((a, b) => a + b, 0) : NaN;
    row('the .wasm on the wire (brotli or gzip as served, headers included)',
        Number.isFinite(wasmWire) ? `${(wasmWire / 1e6).toFixed(2)} MB` : 'not measured', '1.5 MB', wasmWire / 1.5e6, '≤ 1',
        wasmWire <= 1.5e6);
    row('everything a first visit fetches, on the wire', Number.isFinite(total) ? `${(total / 1e6).toFixed(2)} MB` : 'not measured',
        wire ? Object.entries(wire).map(([n, b]) => `${n || '/'} ${(b / 1e3).toFixed(0)} kB`).join(', ') : '', NaN, 'reported', true);

    // A frame of play: the autopilot's seed-7 run at HIGH (a fresh profile's
    // quality), the session's step timed in the page (wall time, to the
    // browser's 0.1 ms), after the play scene has settled (as
    // SceneFrameBench). WebGL's drawing itself runs in the GPU process, so
    // the step counts only what the page's thread does and waits for; the
    // native reference counts its software drawing too.
    const tab = await browser.newPage();
    await tab.send('Emulation.setDeviceMetricsOverride', {width: 540, height: 960, deviceScaleFactor: 1, mobile: false});
    await tab.navigate(`${origin}/dropshaft.html?args=${encodeURIComponent('--autoplay --fixed-dt --seed 7 --runs 1000000 --log-level error')}`);
    await tab.waitFor('window.dropshaftFirstFrameMs', 30000);
    await sleep(4000);  // the menu, the first rows, the intro
    await tab.evaluate('Module.frameTimes = []');
    await tab.waitFor('Module.frameTimes.length >= 600', 60000);
    const times = await tab.evaluate('Module.frameTimes');
    const web = median(times) * 1e6;
    const natives = fs.existsSync(nativeFolder) ? fs.readdirSync(nativeFolder).filter(f => f.startsWith('native-'))
      .map(f => JSON.parse(fs.readFileSync(path.join(nativeFolder, f), 'utf8')).median_ns) : [];
    const goal = 'a frame of play in headless Chromium (WebGL on SwiftShader), the page thread\'s wall time, against the native software-rendered frame at HIGH (thread CPU time)';
    if (natives.length) {
      const native = median(natives);
      row(goal, `${(web / 1e6).toFixed(3)} ms`, `${(native / 1e6).toFixed(3)} ms`, web / native, '≤ 2', web <= 2 * native);
    } else {
      row(goal, `${(web / 1e6).toFixed(3)} ms`, 'not available (SceneFrameBench did not run)', NaN, '≤ 2', false);
    }
  } finally {
    await browser.close();
    server.close();
  }


  const header = ['what', 'measured', 'reference', 'ratio', 'goal', 'met'];
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map(r => r[i].length)));
  for (const r of [header, ...rows]) console.log(r.map((c, i) => c.padEnd(widths[i])).join(' | '));
  process.exit(rows.every(r => r[5] === 'yes') ? 0 : 1);
})().catch(e => { console.error(e); process.exit(2); });
