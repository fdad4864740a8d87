// Stands in for ImageMagick's convert in tests; installed as "convert" in a folder that the
// tests put first on PATH. What it does is set by the environment the test gives it:
//   FAKECONVERT_LOG       append argc and each argument, each ended by a NUL, to this file
//   FAKECONVERT_REPORT    write its descriptors, signal mask and ignored signals to this file
//   FAKECONVERT_SLEEP_MS  sleep this long first
//   FAKECONVERT_WAIT_FOR  wait until this file exists before going on
//   FAKECONVERT_STDERR    write this text to standard error
//   FAKECONVERT_FAIL_ON   when the source argument contains this text: complain, exit 1
//   FAKECONVERT_REFUSE    when the output is in this format ("PWP" for "PWP:out.PWP"): say
//                         that there is no encoder for it, as ImageMagick does, exit 1
//   FAKECONVERT_WRITE=0   write no output (otherwise the text after the last argument's first
//                         colon is the output file, and it gets a few bytes)
//   FAKECONVERT_SIGNAL    end by this signal
//   FAKECONVERT_EXIT      exit with this status
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

const char *setting(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void logArguments(const char *path, int argc, char **argv)
{
    std::ofstream log(path, std::ios::binary | std::ios::app);
    log << argc << '\0';
    for (int i = 0; i < argc; ++i)
        log << argv[i] << '\0';
}

std::string statusLine(const char *key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return line;
    return {};
}

void report(const char *path)
{
    // Listed before the report file is opened, so that only inherited descriptors appear
    // (and the listing's own, which points into /proc).
    std::string text;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        text += "fd " + entry.path().filename().string() + ' '
                + std::filesystem::read_symlink(entry.path(), ignored).string() + '\n';
    }
    text += statusLine("SigBlk:") + '\n' + statusLine("SigIgn:") + '\n';
    std::ofstream(path) << text;
}

void waitFor(const char *path)
{
    while (!std::filesystem::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool refuses(const char *format, int argc, char **argv)
{
    const std::string output = argc > 1 ? argv[argc - 1] : "";
    return output.rfind(std::string(format) + ':', 0) == 0;
}

void writeOutput(int argc, char **argv)
{
    if (argc < 3)
        return;
    const char *colon = std::strchr(argv[argc - 1], ':');
    if (!colon)
        return;
    std::ofstream out(colon + 1, std::ios::binary);
    out << "converted " << argv[1] << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *path = setting("FAKECONVERT_LOG"))
        logArguments(path, argc, argv);
    if (const char *path = setting("FAKECONVERT_REPORT"))
        report(path);
    if (const char *ms = setting("FAKECONVERT_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    if (const char *path = setting("FAKECONVERT_WAIT_FOR"))
        waitFor(path);
    if (const char *text = setting("FAKECONVERT_STDERR"))
        std::fputs(text, stderr);
    if (const char *text = setting("FAKECONVERT_FAIL_ON"); text && argc > 1 && std::strstr(argv[1], text)) {
        std::fprintf(stderr, "convert: unable to open image `%s'\n", argv[1]);
        return 1;
    }
    if (const char *format = setting("FAKECONVERT_REFUSE"); format && refuses(format, argc, argv)) {
        std::fprintf(stderr,
                     "convert: no encode delegate for this image format `%s' @ "
                     "error/constitute.c/WriteImage/1272.\n",
                     format);
        return 1;
    }
    const char *write = setting("FAKECONVERT_WRITE");
    if (!write || std::strcmp(write, "0") != 0)
        writeOutput(argc, argv);
    if (const char *number = setting("FAKECONVERT_SIGNAL")) {
        std::signal(std::atoi(number), SIG_DFL);
        std::raise(std::atoi(number));
    }
    const char *status = setting("FAKECONVERT_EXIT");
    return status ? std::atoi(status) : 0;
}
