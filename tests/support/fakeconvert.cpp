// Stands in for ImageMagick's convert in tests; installed as "convert" in a folder that the
// tests put first on PATH. What it does is set by the environment the test gives it:
//   FAKECONVERT_LOG       append argc and each argument, each ended by a NUL, to this file
//   FAKECONVERT_PATHS     append what the source and output arguments name, links and
//                         folders resolved (the output's own name kept), each ended by a NUL
//   FAKECONVERT_REPORT    write its descriptors, signal mask and ignored signals to this file
//   FAKECONVERT_SLEEP_MS  sleep this long first
//   FAKECONVERT_WAIT_FOR  wait until this file exists before going on
//   FAKECONVERT_SLEEP_ON  "text=ms,text=ms...": sleep ms when the source argument contains text
//   FAKECONVERT_HANG      when the source argument contains this text: write the output, then
//                         never end on its own
//   FAKECONVERT_IGNORE_TERM=1  ignore SIGTERM
//   FAKECONVERT_CHILD     start a child that sleeps until it is killed, as a delegate would
//                         run, and append its own process id, a blank, the child's and a
//                         newline to this file
//   FAKECONVERT_STDERR_BYTES  write about this many bytes of numbered lines to standard error
//   FAKECONVERT_FRAMES_ON "text=count,...": when the source argument contains text, write count
//                         numbered frames ("out.PNG" gives "out-0.PNG", "out-1.PNG"...)
//   FAKECONVERT_STDERR    write this text to standard error
//   FAKECONVERT_WARN_OUTPUT=1  write a warning that names the output argument, as given
//   FAKECONVERT_FAIL_ON   when the source argument, or the file it names, contains this
//                         text: complain, exit 1
//   FAKECONVERT_REFUSE    when the output is in this format ("PWP" for "PWP:out.PWP"): say
//                         that there is no encoder for it, as ImageMagick does, exit 1
//   FAKECONVERT_WRITE=0   write no output (otherwise the text after the last argument's first
//                         colon is the output file: it gets "converted", the file that the
//                         source argument names, links followed, and a newline, then
//                         "MAGICK_THREAD_LIMIT=" and its value when that is set)
//   FAKECONVERT_FRAMES    for every file, write this many numbered frames
//   FAKECONVERT_SIGNAL    end by this signal
//   FAKECONVERT_TOUCH     write "late" to this file just before ending, as another program
//                         might while the conversion runs
//   FAKECONVERT_EXIT      exit with this status
// Given a group command ("-respect-parentheses ( source ops... -write FMT:out ... ) ...
// xc:none null:"), it does for each part in turn what it does for one file (the settings for a
// source, an output and its frames apply to each part; the others once), and where a part
// fails it writes the next part's output under the failing part's name, as ImageMagick does.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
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

// What a path names once links are followed; the path itself when it names nothing.
std::string resolved(const std::string &path)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? path : real.string();
}

// One file's source and output argument ("FMT:path"); a group command has several.
struct Part {
    std::string source;
    std::string output;
};

std::vector<Part> partsOf(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "-respect-parentheses") != 0)
        return {{argc > 1 ? argv[1] : "", argc >= 3 ? argv[argc - 1] : ""}};
    std::vector<Part> parts;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "(") == 0)
            parts.push_back({argv[i + 1], ""});
        else if (std::strcmp(argv[i], "-write") == 0 && !parts.empty())
            parts.back().output = argv[i + 1];
    }
    return parts;
}

// The file the output argument names: the text after its first colon.
std::string outputPath(const Part &part)
{
    const std::size_t colon = part.output.find(':');
    return colon == std::string::npos ? std::string() : part.output.substr(colon + 1);
}

void logPaths(const char *path, const Part &part)
{
    const std::filesystem::path output = outputPath(part);
    std::ofstream log(path, std::ios::binary | std::ios::app);
    log << resolved(part.source) << '\0'
        << (resolved(output.parent_path().string()) + '/' + output.filename().string()) << '\0';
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
    int deathSignal = 0;
    ::prctl(PR_GET_PDEATHSIG, &deathSignal);
    text += "leads its group: " + std::string(::getpgrp() == ::getpid() ? "yes" : "no") + '\n';
    text += "death signal: " + std::to_string(deathSignal) + '\n';
    std::ofstream(path) << text;
}

void startSleepingChild(const char *path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;)
            ::pause();
    }
    std::ofstream(path, std::ios::app) << ::getpid() << ' ' << child << '\n';
}

// "a.tga=300,b.tga=0": the number given for the first text that the source holds; 0 for none.
int valueFor(const char *table, const char *source)
{
    std::string rest = table;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string entry = rest.substr(0, comma);
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos && std::strstr(source, entry.substr(0, equals).c_str()))
            return std::atoi(entry.c_str() + equals + 1);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return 0;
}

void writeFile(const std::string &path, const char *source)
{
    std::ofstream out(path, std::ios::binary);
    out << "converted " << resolved(source) << '\n';
    if (const char *limit = std::getenv("MAGICK_THREAD_LIMIT"))
        out << "MAGICK_THREAD_LIMIT=" << limit << '\n';
}

void writeOutput(const std::string &output, const char *source)
{
    if (output.empty())
        return;
    const char *table = setting("FAKECONVERT_FRAMES_ON");
    const char *all = setting("FAKECONVERT_FRAMES");
    const int frames = table ? valueFor(table, source) : all ? std::atoi(all) : 0;
    if (frames == 0) {
        writeFile(output, source);
        return;
    }
    const std::size_t dot = output.rfind('.');
    const bool suffixed = dot != std::string::npos && output.find('/', dot) == std::string::npos;
    const std::string stem = suffixed ? output.substr(0, dot) : output;
    const std::string suffix = suffixed ? output.substr(dot) : std::string();
    for (int frame = 0; frame < frames; ++frame)
        writeFile(stem + '-' + std::to_string(frame) + suffix, source);
}

bool failsOn(const char *text, const std::string &source)
{
    return text && !source.empty()
           && (source.find(text) != std::string::npos || resolved(source).find(text) != std::string::npos);
}

void waitFor(const char *path)
{
    while (!std::filesystem::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool refuses(const char *format, const Part &part)
{
    return part.output.rfind(std::string(format) + ':', 0) == 0;
}

void writeNoise(long bytes)
{
    for (long line = 0, written = 0; written < bytes; ++line)
        written += std::fprintf(stderr, "convert: warning number %ld of many\n", line);
}

// What it does for one part; false when the part fails (it has said why).
bool convertPart(const std::vector<Part> &parts, std::size_t index)
{
    const Part &part = parts[index];
    const char *source = part.source.c_str();
    if (const char *table = setting("FAKECONVERT_SLEEP_ON"))
        std::this_thread::sleep_for(std::chrono::milliseconds(valueFor(table, source)));
    if (setting("FAKECONVERT_WARN_OUTPUT") && !part.output.empty())
        std::fprintf(stderr, "convert: a warning about `%s'\n", part.output.c_str());
    if (failsOn(setting("FAKECONVERT_FAIL_ON"), part.source)) {
        std::fprintf(stderr, "convert: unable to open image `%s'\n", source);
        if (index + 1 < parts.size())
            writeFile(outputPath(part), parts[index + 1].source.c_str());
        return false;
    }
    if (const char *format = setting("FAKECONVERT_REFUSE"); format && refuses(format, part)) {
        std::fprintf(stderr,
                     "convert: no encode delegate for this image format `%s' @ "
                     "error/constitute.c/WriteImage/1272.\n",
                     format);
        return false;
    }
    const char *write = setting("FAKECONVERT_WRITE");
    if (!write || std::strcmp(write, "0") != 0)
        writeOutput(outputPath(part), source);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *path = setting("FAKECONVERT_LOG"))
        logArguments(path, argc, argv);
    const std::vector<Part> parts = partsOf(argc, argv);
    if (const char *path = setting("FAKECONVERT_PATHS"))
        for (const Part &part : parts)
            logPaths(path, part);
    if (const char *path = setting("FAKECONVERT_REPORT"))
        report(path);
    if (const char *path = setting("FAKECONVERT_CHILD"))
        startSleepingChild(path);
    if (setting("FAKECONVERT_IGNORE_TERM"))
        std::signal(SIGTERM, SIG_IGN);
    if (const char *ms = setting("FAKECONVERT_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    if (const char *path = setting("FAKECONVERT_WAIT_FOR"))
        waitFor(path);
    if (const char *bytes = setting("FAKECONVERT_STDERR_BYTES"))
        writeNoise(std::atol(bytes));
    if (const char *text = setting("FAKECONVERT_STDERR"))
        std::fputs(text, stderr);
    bool hangs = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!convertPart(parts, i))
            return 1;
        const char *text = setting("FAKECONVERT_HANG");
        hangs = hangs || (text && parts[i].source.find(text) != std::string::npos);
    }
    if (hangs)
        for (;;)
            ::pause();
    if (const char *number = setting("FAKECONVERT_SIGNAL")) {
        std::signal(std::atoi(number), SIG_DFL);
        std::raise(std::atoi(number));
    }
    if (const char *path = setting("FAKECONVERT_TOUCH"))
        std::ofstream(path) << "late\n";
    const char *status = setting("FAKECONVERT_EXIT");
    return status ? std::atoi(status) : 0;
}
