'use strict';
// bench/web's measurements in headless Chromium (see bench/web):
//   node bench/web-page.cjs BUILD-WEB/app NATIVE-RESULTS-FOLDER
// Prints the rows of bench/run's table; exits 1 when a goal is missed.
const fs = require('fs');
const http = require('http');
const path = require('path');
const {Browser, serveFolder} = require('../web/cdp.cjs');
const {serveFile} = require('../web/serving.cjs');

const page = path.resolve(process.argv[2]);
const nativeFolder = process.argv[3];
// --load-only: the first visits' rows alone (while working on the load).
const loadOnly = process.argv.includes('--load-only');
const sleep = ms => new Promise(r => setTimeout(r, ms));
const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const rows = [];
function row(what, figure, reference, ratio, goal, met, note = '') {
  rows.push([what, figure, reference, Number.isFinite(ratio) ? ratio.toFixed(3) : 'n/a', goal, met ? 'yes' : 'NO', note]);
}

// Every long task of the page, from its very start (installed before the
// page's own script runs).
const longTaskObserver = `window.dropshaftLongTasks = [];
try {
  new PerformanceObserver(list => {
    for (const e of list.getEntries()) window.dropshaftLongTasks.push({start: e.startTime, duration: e.duration});
  }).observe({type: 'longtask', buffered: true});
} catch (e) { window.dropshaftLongTasks = null; }`;
function summarise(tasks) {
  return {count: tasks.length, total: tasks.reduce((s, t) => s + t.duration, 0),
          longest: tasks.reduce((m, t) => Math.max(m, t.duration), 0)};
}

// Two counts of the same bytes agree within `tolerance` (a share of the larger).
function agree(a, b, tolerance = 0.01) {
  return Number.isFinite(a) && Number.isFinite(b) && a > 0 && Math.abs(a - b) <= tolerance * Math.max(a, b);
}

// What the server sends of `name` to a browser that takes brotli: X.br when
// the build wrote one, else X (see web/serving.cjs).
function diskSize(folder, name) {
  const file = path.join(folder, name);
  if (fs.existsSync(file + '.br')) return {bytes: fs.statSync(file + '.br').size, as: 'brotli'};
  return {bytes: fs.statSync(file).size, as: 'plain'};
}

// Why a cold visit's figures cannot be believed (none: they can).
function plausibility(visit, loaded, linkMs) {
  const doubts = [];
  for (const name of loaded) {
    if (!(visit.browser[name] > 0)) doubts.push(`the browser counted no bytes of ${name}`);
    else if (!agree(visit.browser[name], visit.server[name], 0.01))
      doubts.push(`${name}: the browser counted ${visit.browser[name]} B, the server wrote ${visit.server[name]} B`);
    if (visit.fromCache[name]) doubts.push(`${name} came from a cache or the service worker`);
  }
  if (visit.firstFrameMs < linkMs)
    doubts.push(`${visit.firstFrameMs.toFixed(0)} ms is less than the ${linkMs.toFixed(0)} ms the bytes take through the link`);
  return doubts;
}

// One first visit: a browser of its own on a fresh profile, a server of its
// own that counts what it writes for each file (the first answer for each),
// the page throttled before it navigates.
async function coldVisit(folder, network) {
  const written = {};
  const server = http.createServer((req, res) => {
    const socket = req.socket;
    const before = socket.bytesWritten;
    let name = new URL(req.url, 'http://localhost').pathname.slice(1);
    if (name === '') name = 'dropshaft.html';
    res.on('finish', () => { if (!(name in written)) written[name] = socket.bytesWritten - before; });
    if (!serveFile(folder, req, res)) { res.writeHead(404); res.end(); }
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await Browser.launch();
  try {
    const tab = await browser.newPage();
    const names = new Map(), counted = {}, fromCache = {};
    browser.listeners.push(msg => {
      if (msg.sessionId !== tab.sessionId) return;
      const p = msg.params;
      if (msg.method === 'Network.requestWillBeSent') names.set(p.requestId, new URL(p.request.url).pathname.slice(1) || 'dropshaft.html');
      if (msg.method === 'Network.responseReceived' && names.has(p.requestId) &&
          (p.response.fromDiskCache || p.response.fromServiceWorker || p.response.fromPrefetchCache))
        fromCache[names.get(p.requestId)] = true;
      if (msg.method === 'Network.requestServedFromCache' && names.has(p.requestId)) fromCache[names.get(p.requestId)] = true;
      if (msg.method === 'Network.loadingFinished' && names.has(p.requestId)) {
        const name = names.get(p.requestId);
        counted[name] = (counted[name] || 0) + p.encodedDataLength;
      }
    });
    await tab.send('Emulation.setDeviceMetricsOverride', {width: 360, height: 640, deviceScaleFactor: 2, mobile: true});
    await tab.send('Network.enable');
    await tab.send('Network.setCacheDisabled', {cacheDisabled: true});
    await tab.send('Network.setBypassServiceWorker', {bypass: true});
    await tab.send('Network.emulateNetworkConditions', {
      offline: false, latency: network.latency, downloadThroughput: network.bitsPerSecond / 8,
      uploadThroughput: network.bitsPerSecond / 8});
    await tab.send('Page.addScriptToEvaluateOnNewDocument', {source: longTaskObserver});
    await tab.navigate(`${origin}/dropshaft.html`);
    const firstFrameMs = await tab.waitFor('window.dropshaftFirstFrameMs', 180000);
    const tasks = (await tab.evaluate('window.dropshaftLongTasks')) || [];
    // When each file was in and each step of the start was done (the page's
    // marks), from the navigation's start.
    const steps = await tab.evaluate(`(() => {
      const at = {'html in': performance.getEntriesByType('navigation')[0].responseEnd};
      for (const e of performance.getEntriesByType('resource')) {
        const name = new URL(e.name).pathname.slice(1);
        if (/^dropshaft\\.(js|wasm|data)$/.test(name)) at[name.slice(10) + ' in'] = e.responseEnd;
      }
      for (const e of performance.getEntriesByType('mark'))
        if (e.name.startsWith('dropshaft:')) at[e.name.slice(10)] = e.startTime;
      return at;
    })()`);
    const browserCount = {...counted};
    const browserTotal = Object.values(browserCount).reduce((a, b) => a + b, 0);
    return {firstFrameMs, steps, browser: browserCount, browserTotal, server: {...written}, fromCache,
            longTasks: summarise(tasks.filter(t => t.start < firstFrameMs))};
  } finally {
    await browser.close();
    server.close();
  }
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
    row('navigation to the menu\'s first frame, headless Chromium, 127.0.0.1 (the first visit, then the service worker\'s copy)', `${start.toFixed(0)} ms`, '2000 ms',
        start / 2000, '≤ 1', start <= 2000);

    // A first visit over a throttled network, served as production serves
    // it: the menu's first frame, and the bytes each file cost on the wire.
    // Each visit is a true cold one: a browser of its own on a fresh profile
    // (no service worker, no HTTP cache, nothing in storage), the cache
    // disabled and service workers bypassed, the throttling set on the
    // page's own target before it navigates. The bytes are counted twice,
    // independently: by the browser (Network.loadingFinished's
    // encodedDataLength, headers included) and by the server (what it wrote
    // to the socket for each answer); the files' compressed sizes on disk
    // are the third count. A figure is believed only when it is plausible:
    // bytes on the wire for every file, the counts agreeing, and a time no
    // shorter than those bytes take through the link.
    const networks = [
      {name: 'slow 4G (9 Mbit/s, 150 ms)', bitsPerSecond: 9e6, latency: 150, goalMs: 3000},
      {name: '1.6 Mbit/s, 150 ms', bitsPerSecond: 1.6e6, latency: 150, goalMs: 10000},
    ];
    const loaded = ['dropshaft.html', 'dropshaft.js', 'dropshaft.wasm', 'dropshaft.data'];
    let wire = null;
    for (const network of networks) {
      const visits = [];
      for (let i = 0; i < 3; ++i) visits.push(await coldVisit(page, network));
      visits.sort((a, b) => a.firstFrameMs - b.firstFrameMs);
      const visit = visits[1];
      wire = wire || visit;
      const linkMs = 1000 * visit.browserTotal * 8 / network.bitsPerSecond;
      const doubts = plausibility(visit, loaded, linkMs);
      row(`first visit (cold) to the menu's first frame, ${network.name}`, `${visit.firstFrameMs.toFixed(0)} ms`,
          `${network.goalMs} ms`, visit.firstFrameMs / network.goalMs, '≤ 1',
          doubts.length === 0 && visit.firstFrameMs <= network.goalMs,
          doubts.length ? `not believed: ${doubts.join('; ')}` :
            `${(visit.browserTotal / 1e6).toFixed(2)} MB take ${linkMs.toFixed(0)} ms through the link; ` +
            `3 visits ${visits.map(v => v.firstFrameMs.toFixed(0)).join('/')} ms; the median's steps: ` +
            Object.entries(visit.steps).sort((a, b) => a[1] - b[1]).map(([n, t]) => `${n} ${t.toFixed(0)}`).join(', '));
      if (network === networks[0]) {
        const t = visit.longTasks;
        row('long tasks from the page\'s start to the first frame, slow 4G', `${t.longest.toFixed(0)} ms longest`,
            '200 ms', t.longest / 200, '≤ 1', t.longest <= 200, `${t.count} tasks, ${t.total.toFixed(0)} ms in all`);
      }
    }
    for (const name of loaded) {
      const browserBytes = wire.browser[name], serverBytes = wire.server[name];
      const disk = diskSize(page, name);
      const goal = name === 'dropshaft.wasm' ? 1.5e6 : NaN;
      row(`${name} on the wire (as served, headers included; browser / server count)`,
          Number.isFinite(browserBytes) ? `${(browserBytes / 1e3).toFixed(1)} kB` : 'not measured',
          `${(disk.bytes / 1e3).toFixed(1)} kB on disk as ${disk.as}` + (Number.isFinite(goal) ? ', goal 1500 kB' : ''),
          Number.isFinite(goal) ? browserBytes / goal : browserBytes / disk.bytes,
          Number.isFinite(goal) ? '≤ 1' : 'reported',
          Number.isFinite(goal) ? browserBytes <= goal && agree(browserBytes, serverBytes) && agree(browserBytes, disk.bytes, 0.02)
                                : agree(browserBytes, serverBytes),
          `server wrote ${Number.isFinite(serverBytes) ? (serverBytes / 1e3).toFixed(1) + ' kB' : 'nothing'}`);
    }
    const total = loaded.reduce((sum, n) => sum + (wire.browser[n] || 0), 0);
    row('everything the first frame waits for, on the wire', `${(total / 1e6).toFixed(2)} MB`,
        `${(loaded.reduce((sum, n) => sum + diskSize(page, n).bytes, 0) / 1e6).toFixed(2)} MB on disk`, NaN, 'reported', total > 0,
        Object.entries(wire.browser).filter(([n]) => !loaded.includes(n))
          .map(([n, b]) => `also fetched: ${n || '/'} ${(b / 1e3).toFixed(1)} kB`).join(', '));

    if (!loadOnly) {
      // Long tasks while the game starts and plays its first seconds (the
      // autopilot presses play), unthrottled and with the CPU slowed 4 times
      // (a phone's), on a warm page (no network in the way).
      for (const rate of [1, 4]) {
        const tab = await browser.newPage();
        await tab.send('Emulation.setDeviceMetricsOverride', {width: 360, height: 640, deviceScaleFactor: 2, mobile: true});
        await tab.send('Page.addScriptToEvaluateOnNewDocument', {source: longTaskObserver});
        if (rate !== 1) await tab.send('Emulation.setCPUThrottlingRate', {rate});
        await tab.navigate(`${origin}/dropshaft.html?args=${encodeURIComponent('--autoplay --seed 7 --runs 1000000 --log-level error')}`);
        const firstFrame = await tab.waitFor('window.dropshaftFirstFrameMs', 60000);
        await sleep(5000);
        const tasks = await tab.evaluate('window.dropshaftLongTasks');
        await browser.send('Target.closeTarget', {targetId: tab.targetId});
        const start = summarise(tasks.filter(t => t.start < firstFrame));
        const play = summarise(tasks.filter(t => t.start >= firstFrame));
        const cpu = rate === 1 ? 'CPU unthrottled' : `CPU slowed ${rate}×`;
        row(`long tasks to the first frame and in 5 s after it, ${cpu}`, `${Math.max(start.longest, play.longest).toFixed(0)} ms longest`,
            '200 ms', Math.max(start.longest, play.longest) / 200, rate === 1 ? '≤ 1' : 'reported',
            rate === 1 ? Math.max(start.longest, play.longest) <= 200 : true,
            `to the first frame (${firstFrame.toFixed(0)} ms): ${start.count} tasks, ${start.total.toFixed(0)} ms in all, ` +
            `longest ${start.longest.toFixed(0)} ms; after: ${play.count} tasks, ${play.total.toFixed(0)} ms in all, longest ${play.longest.toFixed(0)} ms`);
      }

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
    }
  } finally {
    await browser.close();
    server.close();
  }


  const header = ['what', 'measured', 'reference', 'ratio', 'goal', 'met', 'notes'];
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map(r => r[i].length)));
  for (const r of [header, ...rows]) console.log(r.map((c, i) => c.padEnd(widths[i])).join(' | '));
  process.exit(rows.every(r => r[5] === 'yes') ? 0 : 1);
})().catch(e => { console.error(e); process.exit(2); });
