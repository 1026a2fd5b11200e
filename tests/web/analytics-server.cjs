// A real analytics server of the test's own, started as the desktop's delivery tests start theirs
// (tests/backends/net/LocalAnalyticsServer.cpp): `scripts/analytics.sh serve DIR PORT` on a free
// pair of 127.0.0.1 ports, in a process group of its own, its data in a folder of its own under
// build-web/ (removed when it stops), the events table loaded from analytics/schema.sql.
'use strict';
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { spawn } = require('node:child_process');

const root = path.resolve(__dirname, '../..');
const kServer = '/usr/sbin/clickhouse-server';

// Why the server cannot run here ('' when it can): for a test's skip.
function unavailable() {
  try {
    fs.accessSync(kServer, fs.constants.X_OK);
    return '';
  } catch {
    return `${kServer} is not installed (scripts/setup.sh installs clickhouse-server)`;
  }
}

const portFree = (port) => new Promise((ok) => {
  const probe = net.createServer();
  probe.once('error', () => ok(false));
  probe.listen(port, '127.0.0.1', () => probe.close(() => ok(true)));
});

// A free port on 127.0.0.1 whose next port is free too (the server takes two).
async function freePortPair() {
  for (let tries = 0; tries < 50; tries++) {
    const probe = net.createServer();
    await new Promise((ok) => probe.listen(0, '127.0.0.1', ok));
    const port = probe.address().port;
    await new Promise((ok) => probe.close(ok));
    if (port < 65535 && await portFree(port) && await portFree(port + 1)) return port;
  }
  throw new Error('no free pair of ports on 127.0.0.1');
}

function schemaSql() {
  return fs.readFileSync(path.join(root, 'analytics/schema.sql'), 'utf8').split('\n')
    .map((l) => l.replace(/--.*$/, '')).join('\n');
}

class LocalAnalyticsServer {
  constructor() {
    const base = path.join(root, 'build-web/test-analytics');
    fs.mkdirSync(base, { recursive: true });
    this.dir = fs.mkdtempSync(path.join(base, 'server-'));
    this.child = null;
  }

  get url() { return `http://127.0.0.1:${this.port}/`; }

  // Starts it and waits (at most 30 s) until it answers; the events table is made.
  async start() {
    this.port = this.port || await freePortPair();
    const log = fs.openSync(path.join(this.dir, 'stdout.log'), 'a');
    this.child = spawn('/bin/bash', [path.join(root, 'scripts/analytics.sh'), 'serve', this.dir, String(this.port)],
      { detached: true, stdio: ['ignore', log, log] });
    fs.closeSync(log);
    let exited = false;
    this.child.once('exit', () => { exited = true; });
    const end = Date.now() + 30000;
    while (Date.now() < end) {
      if (exited) throw new Error(`the analytics server exited at start; see ${this.dir}/log/error.log`);
      try {
        const res = await fetch(`${this.url}ping`);
        if ((await res.text()).startsWith('Ok')) {
          await this.query(schemaSql());
          return;
        }
      } catch { /* not listening yet */ }
      await new Promise((ok) => setTimeout(ok, 100));
    }
    throw new Error(`the analytics server did not answer within 30 s; see ${this.dir}/log/`);
  }

  // Runs `sql` over HTTP and returns the answer's body; throws with the server's words on failure.
  async query(sql) {
    const res = await fetch(this.url, { method: 'POST', body: sql });
    const text = await res.text();
    if (res.status !== 200) throw new Error(`query failed (${res.status}): ${text}`);
    return text;
  }

  // Stops it (SIGKILL to its group: nothing of it is kept) and removes its folder.
  async stop() {
    if (this.child && this.child.exitCode === null && this.child.signalCode === null) {
      const gone = new Promise((ok) => this.child.once('exit', ok));
      try { process.kill(-this.child.pid, 'SIGKILL'); } catch { /* already gone */ }
      await gone;
    }
    this.child = null;
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

module.exports = { LocalAnalyticsServer, unavailable };
