'use strict';
// The browser build's page tests, in headless Chromium over the DevTools
// protocol, against the page served from 127.0.0.1:
//
//   node web/test-page.cjs BUILD-WEB/app [NATIVE-DROPSHAFT]
//
// With the native program given, a seeded browser run must print the very
// summary line the native one does. Screenshots go to BUILD-WEB/app/../test-results/.
// Prints "N passed, N failed" last; exits non-zero when any test failed.
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser, serveFolder} = require('./cdp.cjs');
const {decodePng, pixelAt} = require('./png.cjs');

const pageFolder = path.resolve(process.argv[2] || 'build-web/app');
const native = process.argv[3];
const serverProgram = process.argv[4];  // dropshaft-server, for the online tests
const results = path.join(path.dirname(pageFolder), 'test-results');
fs.mkdirSync(results, {recursive: true});

const tests = [];
function test(name, body) { tests.push({name, body}); }
function check(condition, message) { if (!condition) throw new Error(message); }
const sleep = ms => new Promise(r => setTimeout(r, ms));

let origin;
function url(args) { return `${origin}/dropshaft.html?args=${encodeURIComponent(args)}`; }
function field(summary, name) {
  const m = summary.match(new RegExp(`\\b${name}=(\\d+)`));
  return m ? Number(m[1]) : NaN;
}
// A phone-sized screen, drawn at twice its CSS pixels.
async function phone(page) {
  await page.send('Emulation.setDeviceMetricsOverride', {width: 360, height: 640, deviceScaleFactor: 2, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  // Each test's tab keeps its focus, as the one tab a player looks at.
  await page.send('Emulation.setFocusEmulationEnabled', {enabled: true});
}

const seeded = '--headless --autoplay --seconds 60 --fixed-dt --seed 7';

test('a seeded autopilot run from the URL prints the same summary on every load', async browser => {
  const page = await browser.newPage();
  const summaries = [];
  for (let load = 0; load < 2; ++load) {
    await page.navigate(url(seeded));
    summaries.push(await page.waitForLine(/^summary /, 60000));
  }
  check(summaries[0] === summaries[1], `two loads differ:\n${summaries.join('\n')}`);
  check(field(summaries[0], 'rows') > 10, `too few rows: ${summaries[0]}`);
  if (native) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'dropshaft-native-'));
    const out = execFileSync(native, [...seeded.split(' '), '--data-dir', data], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    fs.rmSync(data, {recursive: true, force: true});
    const line = out.split('\n').find(l => l.startsWith('summary '));
    check(line === summaries[0], `the browser and the native program differ:\n browser ${summaries[0]}\n native  ${line}`);
  }
});

test('the page plays on a full-window canvas in device pixels, and a picture of play is not blank', async browser => {
  const page = await browser.newPage();
  await phone(page);
  await page.navigate(url('--autoplay --fixed-dt --seed 7'));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await page.waitForLine(/Platforms generation job/, 30000);  // in the shaft, not the menu
  await sleep(1500);
  const size = await page.evaluate('[document.getElementById("canvas").width, document.getElementById("canvas").height, getComputedStyle(document.getElementById("loading")).display]');
  check(size[0] === 720 && size[1] === 1280, `the canvas is ${size[0]}x${size[1]} device pixels, not 720x1280`);
  check(size[2] === 'none', 'the loading indicator is still shown');
  const png = await page.screenshot();
  fs.writeFileSync(path.join(results, 'play.png'), png);
  const image = decodePng(png);
  const colours = new Set();
  for (let y = 0; y < image.height; y += 4)
    for (let x = 0; x < image.width; x += 4) colours.add(pixelAt(image, x, y).join(','));
  check(colours.size >= 8, `the picture of play has only ${colours.size} colours`);
  const scrolled = await page.evaluate('[window.scrollX, window.scrollY, document.documentElement.scrollHeight <= innerHeight]');
  check(scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2], `the page scrolls: ${scrolled}`);
});

test('the best score survives a reload', async browser => {
  const page = await browser.newPage();
  await page.navigate(url('--headless --autoplay --runs 1 --seed 3'));
  const first = await page.waitForLine(/^summary /, 60000);
  const best = field(first, 'best');
  check(best > 0, `no best score to keep: ${first}`);
  await page.waitFor('window.dropshaftExitCode !== undefined && Module.storageIdle()', 10000);
  check(await page.evaluate('Module.storageMode()') === 'persistent', 'the data folder is not in browser storage');
  await page.navigate(url('--headless --autoplay --frames 2 --seed 3'));
  const second = await page.waitForLine(/^summary /, 30000);
  check(field(second, 'best') === best, `best ${best} before the reload, ${field(second, 'best')} after: ${second}`);
});

test('without browser storage the page plays with saves in memory and says so once', async browser => {
  const page = await browser.newPage();
  // As in a private window that refuses IndexedDB.
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: 'Object.defineProperty(window, "indexedDB", {get() { throw new DOMException("denied", "SecurityError"); }});',
  });
  await page.navigate(url('--headless --autoplay --seconds 20 --fixed-dt --seed 1'));
  const summary = await page.waitForLine(/^summary /, 60000);
  check(field(summary, 'frames') === 1200, `the run did not play out: ${summary}`);
  const said = page.lines.filter(l => /browser storage is unavailable/.test(l.text));
  check(said.length === 1, `said ${said.length} times that storage is unavailable`);
  check(await page.evaluate('Module.storageMode()') === 'memory', 'the page does not know its saves are in memory');
});

test('a replay recorded in the page verifies natively, and a native one verifies in the page', async browser => {
  if (!native) return;  // nothing to compare with
  const page = await browser.newPage();
  await page.navigate(url('--headless --autoplay --runs 1 --seed 11 --record /tmp/page-replay.json'));
  await page.waitForLine(/^summary /, 60000);
  await page.waitFor('window.dropshaftExitCode !== undefined', 10000);
  const recorded = await page.evaluate('FS.readFile("/tmp/page-replay.json", {encoding: "utf8"})');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dropshaft-replays-'));
  try {
    const pageReplay = path.join(folder, 'page.json');
    fs.writeFileSync(pageReplay, recorded);
    // execFileSync throws on a non-zero exit: an unverified replay fails the test with its output.
    const verdict = execFileSync(native, ['--verify', pageReplay], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    check(/ verified$/m.test(verdict), `the native program did not verify the page's replay:\n${verdict}`);

    const nativeReplay = path.join(folder, 'native.json');
    execFileSync(native, ['--headless', '--autoplay', '--runs', '1', '--seed', '12', '--record', nativeReplay,
                          '--data-dir', folder], {stdio: 'ignore'});
    // The page's file system starts empty on every load: the file goes into
    // the data folder, which browser storage keeps across loads.
    const text = JSON.stringify(fs.readFileSync(nativeReplay, 'utf8'));
    await page.evaluate(`FS.writeFile("/data/native-replay.json", ${text}); Module.persistData()`);
    await page.waitFor('Module.storageIdle()', 10000);
    await page.navigate(url('--verify /data/native-replay.json'));
    const line = await page.waitForLine(/^verify /, 60000);
    check(/ verified$/.test(line), `the page did not verify the native replay: ${line}`);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

// Our server on a free loopback port, serving this page at / and the boards
// at /boards.
async function startServer() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'dropshaft-page-server-'));
  // It verifies with its own program beside it.
  const proc = spawn(path.resolve(serverProgram), ['--data', data, '--bind', '127.0.0.1', '--port', '0', '--web', pageFolder],
                     {stdio: ['ignore', 'pipe', 'ignore']});
  const address = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not say where it listens')), 15000);
    proc.stdout.on('data', chunk => {
      text += chunk;
      const m = text.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', code => reject(new Error(`the server ended with ${code}`)));
  });
  return {address, stop: () => { proc.kill('SIGTERM'); fs.rmSync(data, {recursive: true, force: true}); }};
}

async function getJson(address, target) {
  const r = await fetch(address + target);
  return r.json();
}

test('two browser profiles are two players on one board, and WATCH on the boards page plays a run', async browser => {
  if (!native || !serverProgram) return;  // no server to play against
  const server = await startServer();
  const second = await Browser.launch();  // another profile: another device, another player
  try {
    const played = [];
    for (const [profile, seed] of [[browser, 21], [second, 22]]) {
      const page = await profile.newPage();
      // The page served by our server plays online against it without being told.
      await page.navigate(`${server.address}/dropshaft.html?args=${encodeURIComponent(`--headless --autoplay --runs 1 --seed ${seed}`)}`);
      const summary = await page.waitForLine(/^summary /, 60000);
      // The page cannot wait for the server's answer as the game ends, so
      // `sent` may not count it yet; the board below shows it arrived.
      check(/ online=online /.test(summary), `not played online: ${summary}`);
      played.push(field(summary, 'score'));
    }
    let entries = [];
    for (let i = 0; i < 200 && entries.length < 2; ++i) {
      entries = (await getJson(server.address, '/v1/boards/all-time?limit=10')).entries || [];
      if (entries.length < 2) await sleep(50);
    }
    check(entries.length === 2, `the board has ${entries.length} players: ${JSON.stringify(entries)}`);
    check(new Set(entries.map(e => e.accountId)).size === 2, 'the two profiles are one player');
    check(JSON.stringify(entries.map(e => e.score)) === JSON.stringify([...played].sort((a, b) => b - a)),
          `the board's scores ${entries.map(e => e.score)} are not the runs' ${played}`);

    // WATCH on the boards page: its link plays that run in the page.
    const page = await browser.newPage();
    await page.navigate(`${server.address}/boards`);
    await page.waitFor('document.querySelector("a[href*=\'replay=\']") !== null', 10000);
    const link = await page.evaluate('document.querySelector("a[href*=\'replay=\']").href');
    check(link.startsWith(`${server.address}/dropshaft.html?replay=`), `WATCH leads to ${link}`);
    fs.writeFileSync(path.join(results, 'boards.png'), await page.screenshot());
    // Watched at normal speed a run takes as long as it was played: the
    // test watches it headless, as fast as it goes, to the same end.
    await page.navigate(`${link}&args=--headless`);
    const line = await page.waitForLine(/^run frames=/, 60000);
    check(field(line, 'score') === entries[0].score, `the run watched scored ${field(line, 'score')}, not ${entries[0].score}: ${line}`);
  } finally {
    await second.close();
    server.stop();
  }
});

// SHARE after a run, on a phone whose browser has a share sheet (stubbed:
// it records what it was given), on our server: the tap shares the score
// and the link to the server's boards page.
test('SHARE after a run hands the share sheet the score and the boards page', async browser => {
  if (!serverProgram) return;  // no server: no boards page to link to
  const server = await startServer();
  try {
    const page = await browser.newPage();
    await phone(page);
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: 'window.dropshaftShared = []; navigator.share = data => { window.dropshaftShared.push(data); return Promise.resolve(); };',
    });
    // No videos, so a lost ball goes straight back to the menu.
    await page.navigate(`${server.address}/dropshaft.html?args=${encodeURIComponent('--phone --ads unsupported --seed 5')}`);
    await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
    await sleep(500);
    await page.touch('touchStart', 118, 288);  // PLAY
    await sleep(100);
    await page.touch('touchEnd', 118, 288);
    // Nobody steers: the ball is lost and the menu comes back with the result.
    const ended = await page.waitForLine(/The run ended: run /, 60000);
    await sleep(1500);  // the menu fades in
    fs.writeFileSync(path.join(results, 'share-result.png'), await page.screenshot());
    // SHARE: on the right of the score line (880, 635 of the 1080x1920 canvas).
    await page.touch('touchStart', 293, 212);
    await sleep(100);
    await page.touch('touchEnd', 293, 212);
    await page.waitFor('window.dropshaftShared.length > 0', 5000);
    const shared = await page.evaluate('window.dropshaftShared');
    const score = field(ended, 'score');
    check(shared.length === 1, `shared ${shared.length} times`);
    check(shared[0].text === `I scored ${score} in Dropshaft.` || shared[0].text === `A new best in Dropshaft: ${score}!`,
          `shared the text ${JSON.stringify(shared[0].text)} for a run of ${score}`);
    check(shared[0].url === `${server.address}/boards`, `shared the link ${shared[0].url}`);
  } finally {
    server.stop();
  }
});

// A notched phone: the browser reports safe-area insets (emulated), the
// page passes them in, the HUD keeps clear of them, and the run's replay
// records them, so it verifies natively, and not with them edited away.
test('a notched phone: the HUD keeps inside the safe area, and the replay records it and verifies', async browser => {
  const page = await browser.newPage();
  await phone(page);  // 360x640: the picture fills the page, 1.5 game pixels a CSS pixel
  await page.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: 30, topMax: 30, bottom: 20, bottomMax: 20}});
  await page.navigate(url('--phone --autoplay --seconds 25 --seed 7 --record /tmp/notched.json'));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  const insets = await page.evaluate('Module.safeArea()');
  check(JSON.stringify(insets) === '[30,0,20,0]', `the page reads the insets as ${JSON.stringify(insets)}`);
  await page.waitForLine(/Platforms generation job/, 30000);
  await sleep(4000);
  fs.writeFileSync(path.join(results, 'notched-play.png'), await page.screenshot());
  const line = await page.waitForLine(/^run frames=/, 60000);
  check(field(line, 'pauses') > 0, `the autopilot never pressed pause, which the insets move: ${line}`);
  const recorded = JSON.parse(await page.evaluate('FS.readFile("/tmp/notched.json", {encoding: "utf8"})'));
  check(JSON.stringify(recorded.settings.safeArea) === '[45,0,30,0]',
        `the replay records the safe area as ${JSON.stringify(recorded.settings.safeArea)}`);
  if (!native) return;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dropshaft-notched-'));
  try {
    const file = path.join(folder, 'notched.json');
    fs.writeFileSync(file, JSON.stringify(recorded));
    const verdict = execFileSync(native, ['--verify', file], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    check(/ verified$/m.test(verdict), `the native program did not verify the notched run:\n${verdict}`);
    delete recorded.settings.safeArea;
    fs.writeFileSync(file, JSON.stringify(recorded));
    let edited = '';
    try {
      execFileSync(native, ['--verify', file], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    } catch (e) {
      edited = String(e.stdout);
    }
    check(/ mismatch/m.test(edited), `the run with its insets taken away did not fail to verify:\n${edited}`);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

// Where the ball is on the screen: the centre of the pixels of its colour
// in the screenshot (the ball is the one white disc below the score).
function ballX(image) {
  let sum = 0, count = 0;
  for (let y = Math.floor(image.height * 0.2); y < image.height * 0.95; y += 2)  // below the score
    for (let x = 0; x < image.width; x += 2) {
      const [r, g, b] = pixelAt(image, x, y);
      if (r > 235 && g > 235 && b > 235) { sum += x; ++count; }
    }
  return count > 20 ? sum / count : NaN;
}

// In real time a hold starts on whatever frame the page is at, so where the
// ball stands when it begins differs from load to load; a ball that was lost
// meanwhile (off the view, the continue offer up) says nothing about steering.
// Each seed is one try, and the steering must show in one of them.
test('holding a finger right of the centre steers the ball right, left of it left', async browser => {
  const failures = [];
  for (const seed of [3, 12, 4]) {
    try {
      await steerBothWays(browser, seed);
      return;
    } catch (e) {
      failures.push(`seed ${seed}: ${e.message || e}`);
    }
  }
  throw new Error(failures.join('; '));
});

async function steerBothWays(browser, seed) {
  const page = await browser.newPage();
  await phone(page);
  // A run started and steered by touch alone: PLAY sits left of the centre,
  // under the title (its centre at 118, 288 in the page's 360x640).
  await page.navigate(url(`--phone --fixed-dt --seed ${seed}`));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await sleep(500);
  await page.touch('touchStart', 118, 288);
  await sleep(100);
  await page.touch('touchEnd', 118, 288);
  await page.waitForLine(/Platforms generation job/, 30000);
  await sleep(500);
  // Until the ball has faded in, it is neither white nor steered.
  async function ballNow() {
    for (let tries = 0; tries < 50; ++tries) {
      const x = ballX(decodePng(await page.screenshot()));
      if (!Number.isNaN(x)) return x;
      await sleep(100);
    }
    throw new Error('no ball to be seen');
  }
  // Holds last a number of frames, not of milliseconds: how far the ball
  // goes in a wall-clock wait depends on how fast this machine draws.
  async function frames(count) {
    await page.evaluate('Module.frameTimes = []');
    await page.waitFor(`Module.frameTimes.length >= ${count}`, 30000);
  }
  // Left first, then right, each from wherever the ball stands.
  const moves = {};
  for (const [side, x] of [['left', 20], ['right', 340]]) {
    const before = await ballNow();
    await page.touch('touchStart', x, 320);
    await frames(40);
    const after = await ballNow();
    await page.touch('touchEnd', x, 320);
    fs.writeFileSync(path.join(results, `touch-${side}.png`), await page.screenshot());
    moves[side] = after - before;
    await frames(6);
  }
  check(moves.right > 20, `a finger on the right moved the ball by ${moves.right} px`);
  check(moves.left < -10, `a finger on the left moved the ball by ${moves.left} px`);
}

// ---- real time ----

test('12 s of game time take 12 s of wall time on a small phone, and every frame is played', async browser => {
  const page = await browser.newPage();
  await phone(page);
  await page.navigate(url('--autoplay --seconds 12 --seed 7'));
  const summary = await page.waitForLine(/^summary /, 60000);
  await page.waitFor('window.dropshaftEndMs !== undefined', 5000);
  const wall = await page.evaluate('(window.dropshaftEndMs - window.dropshaftFirstFrameMs) / 1000');
  check(field(summary, 'frames') === 720, `the summary has ${field(summary, 'frames')} frames, not 720: ${summary}`);
  // From the first frame to the last: 719 steps of 1/60 s.
  check(Math.abs(wall - 719 / 60) <= 1.2, `12 s of game time took ${wall.toFixed(2)} s of wall time`);
});

// ---- sound ----

// Listens to what the page sends to the speakers: every node connected to
// the output is also connected to a recorder that keeps the peak, the
// clipped samples and when sound was first heard.
const audioTap = `
  window.dropshaftHeard = {peak: 0, samples: 0, clipped: 0, loudBlocks: 0, blocks: 0, firstLoudMs: null};
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !this.dropshaftTapped) {
      this.dropshaftTapped = true;
      const context = this.context;
      const recorder = context.createScriptProcessor(4096, 2, 1);
      recorder.onaudioprocess = e => {
        const heard = window.dropshaftHeard;
        let peak = 0;
        for (let ch = 0; ch < e.inputBuffer.numberOfChannels; ++ch) {
          const data = e.inputBuffer.getChannelData(ch);
          for (let i = 0; i < data.length; ++i) {
            const v = Math.abs(data[i]);
            if (v > peak) peak = v;
            if (v >= 0.999) ++heard.clipped;
          }
          heard.samples += data.length;
        }
        heard.peak = Math.max(heard.peak, peak);
        ++heard.blocks;
        if (peak > 0.02) { ++heard.loudBlocks; if (heard.firstLoudMs === null) heard.firstLoudMs = performance.now(); }
      };
      connect.call(this, recorder);
      connect.call(recorder, context.destination);
    }
    return connect.call(this, target, ...rest);
  };`;

test('sound starts on the first tap and a run is audible and not clipped', async browser => {
  const page = await browser.newPage();
  await phone(page);
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: audioTap});
  await page.navigate(url('--autoplay --seed 7'));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await sleep(500);
  check(await page.evaluate('Module.SDL2.audioContext.state') !== 'running', 'sound ran before any gesture');
  // One tap, on an empty corner of the screen (the autopilot plays).
  await page.touch('touchStart', 8, 630);
  await page.touch('touchEnd', 8, 630);
  await page.waitFor('Module.SDL2.audioContext.state === "running"', 5000);
  await page.waitForLine(/Platforms generation job/, 30000);  // in the shaft
  await sleep(6000);
  const heard = await page.evaluate('window.dropshaftHeard');
  const rate = await page.evaluate('Module.SDL2.audioContext.sampleRate');
  fs.writeFileSync(path.join(results, 'sound.json'), JSON.stringify(heard, null, 1));
  check(heard.blocks > 10, `the output was heard ${heard.blocks} times`);
  check(heard.peak > 0.05, `the loudest sample is ${heard.peak.toFixed(4)}: silent`);
  check(heard.loudBlocks >= heard.blocks / 4, `sound in only ${heard.loudBlocks} of ${heard.blocks} blocks of output`);
  check(heard.clipped <= heard.samples * 1e-4, `${heard.clipped} of ${heard.samples} samples clipped`);
  check(rate > 0, 'no sample rate');
});

// ---- leaving the page ----

test('a hidden page stops stepping, stores and pauses, and shows the pause panel when it comes back', async browser => {
  const page = await browser.newPage();
  await phone(page);
  await page.navigate(url('--phone --seed 11'));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await sleep(500);
  await page.touch('touchStart', 118, 288);  // PLAY
  await sleep(100);
  await page.touch('touchEnd', 118, 288);
  await page.waitForLine(/Platforms generation job/, 30000);
  await sleep(1500);
  check(!page.lines.some(l => /^\[info\] Pausing/.test(l.text)), 'paused before the page was hidden');
  await page.evaluate('Module.frameTimes = []');
  const playing = decodePng(await page.screenshot());

  await page.send('Emulation.setFocusEmulationEnabled', {enabled: false});  // it may be left now
  const other = await browser.newPage();  // another tab in front
  await browser.send('Target.activateTarget', {targetId: other.targetId});
  await page.waitFor('document.visibilityState === "hidden"', 5000);
  await page.waitForLine(/^\[info\] Pausing/, 5000);
  const framesWhenHidden = await page.evaluate('Module.frameTimes.length');
  await sleep(2000);
  check(await page.evaluate('Module.frameTimes.length') === framesWhenHidden,
        `${await page.evaluate('Module.frameTimes.length') - framesWhenHidden} frames ran while hidden`);
  check(await page.evaluate('Module.SDL2.audioContext.state') !== 'running', 'sound goes on while hidden');
  check(await page.evaluate('Module.storageIdle()'), 'the saves were not written when the page was hidden');

  await browser.send('Target.activateTarget', {targetId: page.targetId});
  await page.waitFor('document.visibilityState === "visible"', 5000);
  await sleep(1500);  // the panel comes in
  const back = await page.screenshot();
  fs.writeFileSync(path.join(results, 'paused-on-return.png'), back);
  await sleep(1000);
  const later = decodePng(await page.screenshot());
  check(await page.evaluate('Module.frameTimes.length') > framesWhenHidden + 30, 'no frames once shown again');
  const differing = (a, b) => {
    let n = 0;
    for (let y = 0; y < a.height; y += 4)
      for (let x = 0; x < a.width; x += 4) if (pixelAt(a, x, y).join() !== pixelAt(b, x, y).join()) ++n;
    return n;
  };
  check(differing(decodePng(back), later) === 0, 'the game moves on by itself after coming back');
  check(differing(playing, later) > 100, 'no pause panel over the game');
  check(page.lines.filter(l => /^\[info\] Pausing/.test(l.text)).length === 1, 'paused more than once');
});

// The least of the smallest texts the page recorded for its drawn frames
// (Module.smallestTexts), in CSS pixels; frames in which a panel grows or
// shrinks draw passing sizes, so only a size that stood for a quarter of a
// second counts.
async function smallestTexts(page) {
  const [record, cssWidth, cssHeight] = await page.evaluate(
    '[Module.smallestTexts, ...["width", "height"].map(s => document.getElementById("canvas").getBoundingClientRect()[s])]');
  let least = null, previous = null, run = 0;
  for (const [size, text, width, height] of record) {
    // The game's picture, letterboxed in the canvas: CSS pixels per game pixel.
    const ratio = Math.min(cssWidth / width, cssHeight / height);
    const key = `${size}|${text}`;
    run = key === previous ? run + 1 : 1;
    previous = key;
    if (run === 15 && (least === null || size * ratio < least.css)) least = {css: size * ratio, text};
  }
  return {least};
}

test('no text is under 12 CSS px on a 360-px-wide phone: the menu, settings, a first run, pause and the result', async browser => {
  const page = await browser.newPage();
  await phone(page);
  const seen = [];
  const press = async (x, y) => {
    await page.touch('touchStart', x, y);
    await sleep(100);
    await page.touch('touchEnd', x, y);
  };
  const look = async what => {
    // Enough drawn frames for a caption to stand, however busy the machine.
    await page.waitFor('Module.smallestTexts.length >= 45', 30000);
    const {least} = await smallestTexts(page);
    check(least !== null, `${what}: no text stood still on screen`);
    seen.push(`${what}: ${least.css.toFixed(1)} px "${least.text}"`);
    fs.writeFileSync(path.join(results, `least-text-${what}.png`), await page.screenshot());
    await page.evaluate('Module.smallestTexts = []');
    return least;
  };
  const start = async () => {
    await page.navigate(url('--phone --seed 5'));
    await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
    await page.evaluate('Module.smallestTexts = []');
    await sleep(1500);
  };

  await start();
  const menu = await look('menu');
  await press(180, 348);  // SETTINGS
  await sleep(2000);
  const settings = await look('settings');

  await start();
  await press(118, 288);  // PLAY: a first run, with its steering hint
  await page.waitForLine(/Platforms generation job/, 30000);
  await page.evaluate('Module.smallestTexts = []');
  await sleep(2000);
  const run = await look('first-run');
  await press(322, 52);  // the pause button
  await sleep(1500);
  const paused = await look('pause');
  await press(180, 254);  // RESUME
  await page.waitForLine(/The run ended/, 90000);  // the ball left alone: the offer runs out, the menu tells of the run
  await page.evaluate('Module.smallestTexts = []');
  await sleep(2500);
  const result = await look('result');

  for (const least of [menu, settings, run, paused, result])
    check(least.css >= 12, `text under 12 CSS px: ${seen.join('; ')}`);
  console.log(`     least text: ${seen.join('; ')}`);
});

// ---- installable, offline, phone-shaped ----

test('installable: Chromium reports no installability error, and the icons and favicon load', async browser => {
  const page = await browser.newPage();
  await page.send('Network.enable');
  const failedLoads = [];
  browser.listeners.push(msg => {
    // /healthz is the page's question whether our own server serves it: a
    // static server's 404 is the answer "no".
    if (msg.sessionId === page.sessionId && msg.method === 'Network.responseReceived' && msg.params.response.status >= 400 &&
        new URL(msg.params.response.url).pathname !== '/healthz')
      failedLoads.push(`${msg.params.response.status} ${msg.params.response.url}`);
  });
  await page.navigate(url('--headless --frames 2'));
  await page.waitFor('window.dropshaftExitCode !== undefined', 30000);
  await page.waitFor('navigator.serviceWorker.ready.then(() => true)', 30000);
  const {installabilityErrors} = await page.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `installability errors: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await page.evaluate('fetch("dropshaft.webmanifest").then(r => r.json())');
  const icons = manifest.icons.map(i => `${i.sizes} ${i.purpose}`);
  for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) check(icons.includes(want), `no ${want} icon: ${icons}`);
  check(manifest.display === 'standalone' && manifest.orientation === 'portrait', `manifest: ${JSON.stringify(manifest)}`);
  const favicon = await page.evaluate('fetch("favicon.ico").then(r => r.status)');
  check(favicon === 200, `favicon: ${favicon}`);
  check(failedLoads.length === 0, `failed loads: ${failedLoads}`);
  check(!page.lines.some(l => l.type === 'error'), `console errors: ${page.lines.filter(l => l.type === 'error').map(l => l.text)}`);
});

test('offline: a reload with the network gone starts the game, whatever its ?args=', async browser => {
  const page = await browser.newPage();
  await page.navigate(url('--headless --frames 2'));
  await page.waitFor('window.dropshaftExitCode !== undefined', 30000);
  await page.waitFor('navigator.serviceWorker.ready.then(() => caches.keys()).then(k => k.length > 0)', 30000);
  await page.waitFor('caches.keys().then(k => caches.open(k[0])).then(c => c.keys()).then(r => r.length >= 5)', 30000);
  await page.send('Network.enable');
  await page.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await page.navigate(url('--headless --autoplay --seconds 5 --seed 2'));
  const summary = await page.waitForLine(/^summary /, 60000);
  check(field(summary, 'frames') === 300, `offline the run did not play out: ${summary}`);
});

test('a phone held sideways shows the rotate prompt; a desktop window plays letterboxed', async browser => {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride', {width: 844, height: 390, deviceScaleFactor: 3, mobile: true,
                                                          screenOrientation: {type: 'landscapePrimary', angle: 90}});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await page.navigate(url('--phone --seed 1'));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await sleep(500);
  fs.writeFileSync(path.join(results, 'landscape-phone.png'), await page.screenshot());
  check(await page.evaluate('getComputedStyle(document.getElementById("rotate")).display') !== 'none', 'no rotate prompt on a sideways phone');

  const desk = await browser.newPage();
  await desk.send('Emulation.setDeviceMetricsOverride', {width: 1280, height: 720, deviceScaleFactor: 1, mobile: false});
  await desk.navigate(url('--seed 1'));
  await desk.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await sleep(500);
  const png = await desk.screenshot();
  fs.writeFileSync(path.join(results, 'landscape-desktop.png'), png);
  check(await desk.evaluate('getComputedStyle(document.getElementById("rotate")).display') === 'none', 'a desktop window is told to rotate');
  // The bars beside the picture are the game's own background, not black.
  const [r, g, b] = pixelAt(decodePng(png), 10, 360);
  check(r + g + b > 30, `the letterbox bars are black (${r}, ${g}, ${b})`);
});

test('a tall phone: the bars above and below the picture are the game\'s background', async browser => {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await page.navigate(url('--phone --seed 1'));
  await page.waitFor('window.dropshaftFirstFrameMs !== undefined', 30000);
  await sleep(800);
  const png = await page.screenshot();
  fs.writeFileSync(path.join(results, 'tall-phone.png'), png);
  const image = decodePng(png);
  for (const y of [4, image.height - 4]) {
    const [r, g, b] = pixelAt(image, Math.floor(image.width / 2), y);
    check(r + g + b > 30, `the bar at y=${y} is black (${r}, ${g}, ${b})`);
  }
  // No seam where a bar meets the picture: at HIGH the background shades
  // from top to bottom, and each bar takes the colour of the edge it meets.
  // (Most columns: a platform may lie on an edge row.)
  const pictureHeight = Math.floor(960 * image.width / 540);
  const pictureTop = Math.floor((image.height - pictureHeight) / 2);
  const close = (p, q) => p.slice(0, 3).every((v, i) => Math.abs(v - q[i]) <= 4);
  for (const [bar, edge] of [[pictureTop - 6, pictureTop + 2], [pictureTop + pictureHeight + 6, pictureTop + pictureHeight - 3]]) {
    const columns = [0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95].map(f => Math.floor(f * image.width));
    const alike = columns.filter(x => close(pixelAt(image, x, bar), pixelAt(image, x, edge))).length;
    check(alike >= 6, `the bar at y=${bar} does not meet the picture's edge at y=${edge} (${alike} of 10 columns alike: ` +
          `${pixelAt(image, columns[0], bar).slice(0, 3)} against ${pixelAt(image, columns[0], edge).slice(0, 3)})`);
  }
});

// ---- saves in two tabs ----

const noWebLocks = 'Object.defineProperty(Navigator.prototype, "locks", {get() { return undefined; }});';

test('two tabs: the first keeps the saves, the second says so on screen and saves nothing', async browser => {
  const first = await browser.newPage();
  await first.navigate(url('--headless --autoplay --runs 1 --seed 5'));
  const firstSummary = await first.waitForLine(/^summary /, 60000);
  await first.waitFor('window.dropshaftExitCode !== undefined && Module.storageIdle()', 10000);
  const kept = field(firstSummary, 'best');
  const second = await browser.newPage();  // the first is still open
  await second.navigate(url('--headless --autoplay --runs 1 --seed 4'));
  const secondSummary = await second.waitForLine(/^summary /, 60000);
  check(field(secondSummary, 'best') > kept, `the second tab should have done better: ${secondSummary}`);
  check(await second.evaluate('Module.storageMode()') === 'elsewhere', 'the second tab does not know the first keeps the saves');
  const notice = await second.evaluate('[document.getElementById("notice").textContent, getComputedStyle(document.getElementById("notice")).display]');
  check(/another tab/.test(notice[0]) && notice[1] !== 'none', `the second tab does not say so: ${notice}`);
  await browser.send('Target.closeTarget', {targetId: second.targetId});
  await browser.send('Target.closeTarget', {targetId: first.targetId});
  const third = await browser.newPage();
  await third.navigate(url('--headless --autoplay --frames 2 --seed 3'));
  const thirdSummary = await third.waitForLine(/^summary /, 30000);
  check(field(thirdSummary, 'best') === kept, `best ${field(thirdSummary, 'best')} after both tabs, not the first's ${kept}`);
  check(await third.evaluate('Module.storageMode()') === 'persistent', 'the tab opened once the others closed does not keep the saves');
});

test('without Web Locks, a tab opened earlier never writes its older saves over newer ones', async browser => {
  const earlier = await browser.newPage();
  await earlier.send('Page.addScriptToEvaluateOnNewDocument', {source: noWebLocks});
  await earlier.navigate(url('--headless --frames 1 --seed 1'));
  await earlier.waitFor('window.dropshaftExitCode !== undefined && Module.storageIdle()', 30000);
  const later = await browser.newPage();
  await later.send('Page.addScriptToEvaluateOnNewDocument', {source: noWebLocks});
  await later.navigate(url('--headless --autoplay --runs 1 --seed 3'));
  const summary = await later.waitForLine(/^summary /, 60000);
  await later.waitFor('window.dropshaftExitCode !== undefined && Module.storageIdle()', 10000);
  const best = field(summary, 'best');
  check(best > 0, `no best to keep: ${summary}`);
  // The earlier tab's store writes now: its copy of the folder is older.
  await earlier.evaluate('Module.persistData()');
  await earlier.waitFor('Module.storageIdle()', 10000);
  check(await earlier.evaluate('Module.storageMode()') === 'stale', 'the earlier tab wrote over newer saves');
  check(/newer progress/.test(await earlier.evaluate('document.getElementById("notice").textContent')), 'the earlier tab does not say it stopped saving');
  const check3 = await browser.newPage();
  await check3.navigate(url('--headless --autoplay --frames 2 --seed 3'));
  const after = await check3.waitForLine(/^summary /, 30000);
  check(field(after, 'best') === best, `best ${field(after, 'best')} after the earlier tab wrote, not ${best}`);
});

(async () => {
  const {server, origin: o} = await serveFolder(pageFolder);
  origin = o;
  let passed = 0, failed = 0;
  // DROPSHAFT_PAGE_TESTS (a pattern) runs only the tests whose names match.
  const only = process.env.DROPSHAFT_PAGE_TESTS ? new RegExp(process.env.DROPSHAFT_PAGE_TESTS) : null;
  for (const t of tests.filter(t => !only || only.test(t.name))) {
    const browser = await Browser.launch();  // a fresh profile: no saves from an earlier test
    const started = Date.now();
    try {
      await t.body(browser);
      ++passed;
      console.log(`ok   ${t.name} (${Date.now() - started} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${t.name}\n     ${String(e.message || e).split('\n').join('\n     ')}`);
    } finally {
      await browser.close();
    }
  }
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})().catch(e => { console.error(e); process.exit(2); });
