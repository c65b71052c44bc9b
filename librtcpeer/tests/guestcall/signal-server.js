// Guest-call relay for the tests: serves the guest page and the socket.io client, puts each
// socket that sends "join" into that room (a third member is refused), emits "ready" to the
// room when it holds two, and relays "offer", "answer", "candidate" and "username" to the other
// member with their first argument. Guest reports (POST /report) are printed as REPORT lines,
// and connections, joins, refusals, "ready" and departures as CONNECT, JOIN, FULL, READY and
// LEAVE lines.
// Usage: node signal-server.js <port>; prints "LISTENING <port>" once it listens on 127.0.0.1.
const http = require('http');
const fs = require('fs');
const path = require('path');
const { Server } = require('socket.io');

const port = Number(process.argv[2] || 0);
const page = fs.readFileSync(path.join(__dirname, 'guest.html'));

const server = http.createServer((req, res) => {
  if (req.method === 'POST' && req.url === '/report') {
    let body = '';
    req.on('data', (chunk) => { body += chunk; if (body.length > 100000) req.destroy(); });
    req.on('end', () => {
      process.stdout.write('REPORT ' + body.replace(/\n/g, ' ') + '\n');
      res.writeHead(204);
      res.end();
    });
    return;
  }
  if (req.url.startsWith('/guest.html')) {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(page);
    return;
  }
  res.writeHead(404);
  res.end();
});

const io = new Server(server, { pingInterval: 1000, pingTimeout: 1000, serveClient: true });

io.on('connection', (socket) => {
  let joined = null;
  process.stdout.write('CONNECT ' + socket.id + '\n');
  socket.on('disconnect', (reason) => process.stdout.write('LEAVE ' + socket.id + ' ' + reason + '\n'));
  socket.on('join', (room) => {
    if (typeof room !== 'string' || room === '') return;
    const members = io.sockets.adapter.rooms.get(room);
    if (members && members.size >= 2 && !members.has(socket.id)) {
      process.stdout.write('FULL ' + room + ' ' + socket.id + '\n');
      socket.emit('full', room);
      return;
    }
    socket.join(room);
    joined = room;
    process.stdout.write('JOIN ' + room + ' ' + socket.id + '\n');
    if (io.sockets.adapter.rooms.get(room).size === 2) {
      process.stdout.write('READY ' + room + '\n');
      io.to(room).emit('ready');
    }
  });
  for (const name of ['offer', 'answer', 'candidate', 'username']) {
    socket.on(name, (first) => {
      if (joined) socket.to(joined).emit(name, first);
    });
  }
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write('LISTENING ' + server.address().port + '\n');
});
