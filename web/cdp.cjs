'use strict';
// A small client of Chromium's DevTools protocol: starts headless Chromium,
// opens pages, sends commands and waits for events. Used by the page tests
// and the web benchmarks; needs Debian's chromium and node-ws.
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');
const {serveFolder} = require('./serving.cjs');

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dropshaft-chromium-'));
    const args = [
      '--headless=new', '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      // WebGL on the CPU, as there is no GPU here.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`, 'about:blank',
    ];
    const proc = spawn(process.env.CHROMIUM || 'chromium', args, {stdio: ['ignore', 'ignore', 'pipe']});
    let stderr = '';
    proc.stderr.on('data', d => { stderr += d; });
    const portFile = path.join(profile, 'DevToolsActivePort');
    const deadline = Date.now() + 30000;
    while (!fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2) {
      if (Date.now() > deadline || proc.exitCode !== null) throw new Error('chromium did not start:\n' + stderr.slice(-2000));
      await new Promise(r => setTimeout(r, 100));
    }
    const [port, wsPath] = fs.readFileSync(portFile, 'utf8').split('\n');
    const browser = new Browser(proc, profile);
    await browser.connect(`ws://127.0.0.1:${port}${wsPath}`);
    return browser;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
  }

  connect(url) {
    this.ws = new WebSocket(url, {perMessageDeflate: false, maxPayload: 256 * 1024 * 1024});
    this.ws.on('message', data => {
      const msg = JSON.parse(data);
      if (msg.id && this.pending.has(msg.id)) {
        const {resolve, reject, method} = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg);
      }
    });
    return new Promise((resolve, reject) => { this.ws.on('open', resolve); this.ws.on('error', reject); });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.ws.send(JSON.stringify(message));
    });
  }

  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    try { await this.send('Browser.close'); } catch (e) { /* already gone */ }
    await new Promise(r => { if (this.proc.exitCode !== null) r(); else { this.proc.on('exit', r); setTimeout(r, 5000); } });
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

// One tab: its console lines are collected as they come.
class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.lines = [];
    this.errors = [];
    browser.listeners.push(msg => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        this.lines.push({type: msg.params.type, text: msg.params.args.map(a => a.value !== undefined ? String(a.value) : (a.description || '')).join(' ')});
      } else if (msg.method === 'Runtime.exceptionThrown') {
        this.errors.push(msg.params.exceptionDetails.exception ? msg.params.exceptionDetails.exception.description : msg.params.exceptionDetails.text);
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async navigate(url) {
    this.lines = [];
    this.errors = [];
    await this.send('Page.navigate', {url});
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error(`evaluate ${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Resolves with the first console line matching `re`, seen or to come.
  async waitForLine(re, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const hit = this.lines.find(l => re.test(l.text));
      if (hit) return hit.text;
      if (this.errors.length) throw new Error('the page threw: ' + this.errors.join('\n'));
      if (Date.now() > deadline) throw new Error(`no console line like ${re} within ${timeoutMs} ms; last lines:\n` +
        this.lines.slice(-15).map(l => l.text).join('\n'));
      await new Promise(r => setTimeout(r, 50));
    }
  }

  async waitFor(expression, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (this.errors.length) throw new Error('the page threw: ' + this.errors.join('\n'));
      if (Date.now() > deadline) throw new Error(`${expression} did not hold within ${timeoutMs} ms; last lines:\n` +
        this.lines.slice(-15).map(l => l.text).join('\n'));
      await new Promise(r => setTimeout(r, 50));
    }
  }

  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }

  async touch(type, x, y) {
    await this.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
  }
}

module.exports = {Browser, serveFolder};
