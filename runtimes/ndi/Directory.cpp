/*
 * Keeps a register of senders as small files in one folder, so separate processes share nothing
 * but the file system. announce writes a file named after its process id and port, and withdraw
 * removes it by the path announce returned. senders reads the folder back and uses the id in each
 * name to drop entries whose process has ended.
 */
#include "runtimes/ndi/Directory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ndidir {

std::string folder()
{
    std::string path;
    if (const char* own = std::getenv("TQ_NDI_DIRECTORY"); own && *own)
        path = own;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        path = std::string(runtime) + "/tornquil-ndi";
    else
        path = "/tmp/tornquil-ndi-" + std::to_string(getuid());
    ::mkdir(path.c_str(), 0700);
    // The mkdir result is not checked: without a folder, announce returns an empty text and
    // senders an empty list.
    return path;
}

std::string machineName()
{
    if (const char* own = std::getenv("TQ_NDI_MACHINE"); own && *own)
        return own;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        return "LOCALHOST";
    std::string name(host);
    // Keeps the part before the first dot: "cam.local" ends up as "CAM".
    if (const size_t dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

std::string logPath()
{
    const char* path = std::getenv("TQ_NDI_LOG");
    return path ? path : "";
}

std::string announce(const std::string& dir, const std::string& fullName, const std::string& address)
{
    // Process 4120 with "host:5961" gives "4120-5961"; without a colon, npos + 1 wraps to 0 and
    // the whole address is used.
    const std::string base = std::to_string(getpid()) + "-" + address.substr(address.rfind(':') + 1);
    const std::string file = dir + "/" + base + ".source";
    // The leading dot hides the unfinished file from senders; renaming within one folder then
    // publishes it in one step.
    const std::string temp = dir + "/." + base + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out)
            return std::string();
        out << fullName << '\n' << address << '\n';
        if (!out)
            return std::string();
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return std::string();
    }
    return file;
}

void withdraw(const std::string& file)
{
    if (!file.empty())
        std::remove(file.c_str());
}

namespace {

bool processAlive(const std::string& name)
{
    // strtol stops at the dash; a name without a leading number gives 0, which kill would take as
    // the caller's process group.
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    if (pid <= 0)
        return false;
    // Signal 0 only tests for existence; EPERM means the process exists under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

std::vector<std::pair<std::string, std::string>> senders(const std::string& dir)
{
    std::vector<std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > 7 && name[0] != '.' && name.compare(name.size() - 7, 7, ".source") == 0)
                files.push_back(name);
        }
        ::closedir(d);
    }
    // readdir promises no order, and findWait compares whole lists, so a mere reordering would
    // look like a change.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& name : files) {
        const std::string path = dir + "/" + name;
        if (!processAlive(name)) {
            std::remove(path.c_str());
            continue;
        }
        std::ifstream in(path);
        std::string fullName, address;
        if (std::getline(in, fullName) && std::getline(in, address) && !fullName.empty() && !address.empty())
            result.emplace_back(fullName, address);
    }
    return result;
}

void logCall(const std::string& path, const std::string& line)
{
    if (path.empty())
        return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

} // namespace ndidir
