/*
 * Starts sound and X servers as child processes, waits until they really answer, and gives tests
 * the means to feed and inspect them. The servers go through spawn() and end(), which share the
 * rule that a pid of -1 means no process; the pactl, pacat and parec tools run through QProcess
 * instead. Sound travels as 16-bit stereo bytes: tone() makes them, play() and record() move them,
 * and rms(), frequency() and toneFrequency() measure them. QuadrantPainter is an ordinary X client
 * that gives screens a known picture.
 */
#include "testsupport/LiveServers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

namespace tqtest {

namespace {

// Starts argv[0], looked up in PATH, and returns its pid, or -1 on failure. The QByteArrays own
// the text and the char* arrays only point into it, so both must live until posix_spawnp returns.
// A pid returned here has to be reaped, which end() does.
pid_t spawn(const QStringList& argv, const QStringList& extraEnv, int outFd = -1, int outTarget = -1)
{
    std::vector<QByteArray> args;
    for (const QString& a : argv)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> cargs;
    for (QByteArray& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const QString& e : extraEnv)
        env.push_back(e.toLocal8Bit());
    std::vector<char*> cenv;
    for (QByteArray& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    // The duplicate at outTarget has no close-on-exec flag, so the child keeps it, while
    // descriptors opened with O_CLOEXEC close when the program starts.
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, outTarget);
    pid_t pid = -1;
    if (posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(devnull);
    return pid;
}

// Asks politely first: SIGTERM, then up to 50 checks 20 ms apart, about 1 s, before SIGKILL. The
// waitpid calls also reap the child, so no zombie stays behind. Setting pid to -1 makes a second
// call harmless, as when XServer::kill() is followed by the destructor.
void end(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(20000);
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// A successful connect shows that the server is listening, which the mere presence of the socket
// file would not.
bool canConnect(const QString& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    qstrncpy(address.sun_path, p.constData(), sizeof address.sun_path);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

PulseServer& PulseServer::shared()
{
    // Built on the first call and destroyed at the program's exit, which ends the server.
    static PulseServer server;
    return server;
}

namespace {

// googletest calls SetUp() before the first test. test_to_run_count() leaves out tests that the
// filter excludes, so a run without any of the named suites starts no server here.
class PulseFirst : public ::testing::Environment {
public:
    explicit PulseFirst(QStringList suites) : m_suites(std::move(suites)) {}
    void SetUp() override
    {
        ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
        for (int i = 0; i < unit->total_test_suite_count(); ++i) {
            const ::testing::TestSuite* suite = unit->GetTestSuite(i);
            if (suite->test_to_run_count() > 0 && m_suites.contains(QString::fromUtf8(suite->name()))) {
                PulseServer::shared();
                return;
            }
        }
    }

private:
    QStringList m_suites;
};

} // namespace

bool PulseServer::startFirstFor(const QStringList& suites)
{
    ::testing::AddGlobalTestEnvironment(new PulseFirst(suites));
    // googletest owns the environment from here on. The constant result lets a static variable be
    // initialised with this call, so that it runs before main().
    return true;
}

// On failure the object stays usable but running() is false. PULSE_SERVER is set for the process
// only once the socket accepts a connection, so a server that never came up does not redirect
// other clients.
PulseServer::PulseServer()
{
    if (!m_dir.isValid())
        return;
    const QString socketPath = m_dir.filePath("native");
    m_address = "unix:" + socketPath;
    // User mode, even as root; no configuration, no autospawn, no idle exit.
    m_pid = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                   "--use-pid-file=no", "--system=false", "-F", "/dev/null",
                   "--load=module-null-sink sink_name=null rate=48000 sink_properties=device.description=Null-Output",
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socketPath},
                  {"HOME=" + m_dir.path(), "XDG_RUNTIME_DIR=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.path()});
    if (m_pid <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && !canConnect(socketPath))
        QThread::msleep(20);
    // Checked afresh, because the loop ends on success and on the 15 s limit alike.
    m_ready = canConnect(socketPath);
    if (m_ready) {
        qputenv("PULSE_SERVER", m_address.toLocal8Bit());
    }
}

PulseServer::~PulseServer()
{
    // The body runs before the members are destroyed, so the server has ended by the time m_dir
    // removes the directory holding its socket.
    end(m_pid);
}

QString PulseServer::pactl(const QStringList& args, int timeoutMs) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set explicitly for the child, since the process-wide variable names whichever server became
    // ready last.
    env.insert("PULSE_SERVER", m_address);
    p.setProcessEnvironment(env);
    p.start("pactl", args);
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool PulseServer::play(const QString& sink, const QByteArray& pcm, int timeoutMs) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", m_address);
    p.setProcessEnvironment(env);
    // A server-side buffer of 200 ms: a player held up on a loaded machine still keeps the
    // sink fed, where a short one runs dry and leaves bits of silence inside the sound.
    p.start("pacat", {"--playback", "-d", sink, "--raw", "--rate=48000", "--channels=2", "--format=s16le",
                      "--latency-msec=200"});
    if (!p.waitForStarted(5000))
        return false;
    p.write(pcm);
    // pacat plays until its input ends. Without this it would wait for more data and
    // waitForFinished() would run into its timeout.
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(timeoutMs) && p.exitCode() == 0;
    if (!ok) {
        p.kill();
        p.waitForFinished(1000);
    }
    return ok;
}

// run() is called once parec has started, and reading begins only after it returns. The time run()
// takes counts towards the deadline of ms + 20 s. The result can be shorter than asked when that
// deadline passes, or slightly longer, as the last chunk is kept whole.
QByteArray PulseServer::record(const QString& source, int ms, const std::function<void()>& run) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", m_address);
    p.setProcessEnvironment(env);
    p.start("parec", {"-d", source, "--raw", "--rate=48000", "--channels=2", "--format=s16le", "--latency-msec=20"});
    if (!p.waitForStarted(5000))
        return QByteArray();
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    if (run)
        run();
    // 48 frames per millisecond at 4 bytes per stereo frame: 500 ms gives 96,000 bytes.
    const qint64 want = qint64(ms) * 48 * 4;
    while (clock.elapsed() < ms + 20000 && data.size() < want) {
        p.waitForReadyRead(100);
        data += p.readAllStandardOutput();
    }
    p.kill();
    p.waitForFinished(2000);
    return data;
}

QByteArray PulseServer::tone(double frequency, int ms, double amplitude)
{
    const int frames = 48 * ms;
    QByteArray pcm(frames * 4, '\0');
    auto* s = reinterpret_cast<int16_t*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        // Amplitude must not exceed 1, where the peak is 32767, the largest int16_t. At 1000 Hz
        // one period takes 48 frames. Both channels get the same sample.
        const auto v = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / 48000.0)));
        s[2 * i] = v;
        s[2 * i + 1] = v;
    }
    return pcm;
}

double PulseServer::rms(const QByteArray& pcm, int channel)
{
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const int frames = pcm.size() / 4;
    if (frames == 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double v = s[2 * i + channel] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / frames);
}

double PulseServer::frequency(const QByteArray& pcm, int sampleRate)
{
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const int frames = pcm.size() / 4;
    int crossings = 0, first = -1, last = -1;
    for (int i = 1; i < frames; ++i) {
        if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // Counts whole periods between the first and last upward crossing, so partial periods at
    // either end do not matter. Crossings at frames 48, 96 and 144 are 2 periods in 96 frames: 2 *
    // 48000 / 96 = 1000 Hz.
    return double(crossings - 1) * sampleRate / double(last - first);
}

double PulseServer::toneFrequency(const QByteArray& pcm, double minRms, int* loudBlocks)
{
    std::vector<double> estimates;
    // 4096 bytes are 1,024 frames, about 21 ms; a shorter rest at the end is dropped. A pure tone
    // below about 47 Hz cannot cross zero upwards twice in one block, so its loud blocks yield
    // estimates of 0.
    for (int at = 0; at + 4096 <= pcm.size(); at += 4096) {
        const QByteArray block = pcm.mid(at, 4096);
        if (rms(block) >= minRms)
            estimates.push_back(frequency(block));
    }
    if (loudBlocks)
        *loudBlocks = int(estimates.size());
    if (estimates.empty())
        return 0.0;
    std::sort(estimates.begin(), estimates.end());
    // The median ignores a few spoilt blocks: 500, 1000, 1000, 1000 gives index 2, so 1000, where
    // the mean would be 875. For an even count this is the upper of the two middle values.
    return estimates[estimates.size() / 2];
}

XServer::XServer(const std::vector<QSize>& screens)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // Xvfb picks a free display and writes its number to descriptor 3, where spawn() places the
    // pipe's write end.
    QStringList argv{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
    int n = 0;
    for (const QSize& s : screens)
        argv << "-screen" << QString::number(n++) << QString("%1x%2x24").arg(s.width()).arg(s.height());
    m_pid = spawn(argv, {}, fds[1], 3);
    // With the parent's copy closed, read() returns 0 if Xvfb exits early, which ends the loop
    // below instead of using up its 20 s.
    close(fds[1]);
    if (m_pid <= 0) {
        close(fds[0]);
        return;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // A blocking read on a silent server would never get back to the time check.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // The number may arrive in pieces, and the newline marks it complete. Without one, m_display
    // stays empty and running() is false.
    while (clock.elapsed() < 20000 && !number.contains('\n')) {
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0)
            number.append(buffer, int(got));
        else if (got == 0)
            break;
        else
            QThread::msleep(20);
    }
    close(fds[0]);
    if (number.contains('\n'))
        m_display = ":" + QString::fromLatin1(number.trimmed());
}

XServer::~XServer()
{
    kill();
}

void XServer::kill()
{
    // A paused process acts on SIGTERM only after it continues, so without this end() would wait
    // its full second and then need SIGKILL.
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
    end(m_pid);
}

void XServer::pause(bool stopped)
{
    // A stopped server keeps its connections open but answers nothing, unlike a killed one, whose
    // clients see the connection close.
    if (m_pid > 0)
        ::kill(m_pid, stopped ? SIGSTOP : SIGCONT);
}

// One quadrant of one screen. The colour is held by the graphics context, so paint() can repeat
// the fill from this record alone.
struct QuadrantPainter::Fill {
    xcb_window_t window;
    xcb_gcontext_t gc;
    xcb_rectangle_t rect;
};

QuadrantPainter::QuadrantPainter(const QString& display) : m_fills(new std::vector<Fill>)
{
    // Raw pixel values, used without a colour lookup, for visuals with red in bits 16 to 23. Their
    // order matches the rectangles below.
    static const uint32_t kColours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_connection_t* c = m_connection;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        xcb_screen_t* s = it.data;
        const xcb_window_t w = xcb_generate_id(c);
        // X reads the values in the order of the mask bits: background pixel first, then
        // override-redirect, whose 1 keeps a window manager from handling the window.
        const uint32_t values[] = {s->black_pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(c, w);
        // The right and lower quadrants take what is left over, so odd sizes leave no gap: a width
        // of 1025 splits into 512 and 513.
        const int hw = s->width_in_pixels / 2, hh = s->height_in_pixels / 2;
        const xcb_rectangle_t rects[4] = {{0, 0, uint16_t(hw), uint16_t(hh)},
                                          {int16_t(hw), 0, uint16_t(s->width_in_pixels - hw), uint16_t(hh)},
                                          {0, int16_t(hh), uint16_t(hw), uint16_t(s->height_in_pixels - hh)},
                                          {int16_t(hw), int16_t(hh), uint16_t(s->width_in_pixels - hw),
                                           uint16_t(s->height_in_pixels - hh)}};
        for (int q = 0; q < 4; ++q) {
            const xcb_gcontext_t gc = xcb_generate_id(c);
            xcb_create_gc(c, gc, w, XCB_GC_FOREGROUND, &kColours[q]);
            m_fills->push_back({w, gc, rects[q]});
        }
    }
    paint();
}

QuadrantPainter::~QuadrantPainter()
{
    // When the connection closes, the server frees this client's windows and graphics contexts, so
    // they need no separate cleanup.
    xcb_disconnect(m_connection);
    delete m_fills;
}

void QuadrantPainter::paint()
{
    for (const Fill& f : *m_fills)
        xcb_poly_fill_rectangle(m_connection, f.window, f.gc, 1, &f.rect);
    // Asking for any reply flushes the queued requests and waits. The server handles one client's
    // requests in order, so the fills have been processed once the answer is here. The reply is
    // allocated with malloc and belongs to the caller.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void QuadrantPainter::movePointer(int screen, int x, int y)
{
    int n = 0;
    // Screens are numbered from 0 in the server's order; a number outside that range moves
    // nothing.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it), ++n)
        if (n == screen)
            xcb_warp_pointer(m_connection, XCB_NONE, it.data->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace tqtest
