// Commits the one fault named by its argument, so that a test can see the sanitizers
// report it: "leak", "overflow" (signed integer), "heap" (read past a heap block), or
// "clean" (none; it must end quietly with status 0), or "loaded-tls" (no fault either: a
// thread still holds a loaded library's thread-local data as the program ends).
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace {

int *volatile kept = nullptr;

[[gnu::noinline]] void leak()
{
    kept = new int[64];
    kept = nullptr;
}

[[gnu::noinline]] int overflow(int big, int step)
{
    return big + step;
}

[[gnu::noinline]] int readPast(int count)
{
    int *block = new int[count];
    block[0] = 1;
    const int value = block[count]; // one past the end
    delete[] block;
    return value;
}

// As a pool thread that decoded a JPEG and waits for more work when the program ends.
int holdLoadedTls()
{
    void *library = ::dlopen(CANARY_TLS_LIBRARY, RTLD_NOW);
    auto *touch = library ? reinterpret_cast<int (*)()>(::dlsym(library, "canaryTouchTls")) : nullptr;
    if (!touch)
        return 2;
    static std::atomic<bool> touched = false;
    std::thread([touch] {
        touch();
        touched = true;
        for (;;)
            ::pause();
    }).detach();
    while (!touched)
        std::this_thread::yield();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *fault = argc > 1 ? argv[1] : "clean";
    if (std::strcmp(fault, "leak") == 0)
        leak();
    else if (std::strcmp(fault, "overflow") == 0)
        std::printf("%d\n", overflow(2147483647, argc - 1));
    else if (std::strcmp(fault, "heap") == 0)
        std::printf("%d\n", readPast(argc + 6));
    else if (std::strcmp(fault, "loaded-tls") == 0)
        return holdLoadedTls();
    return 0;
}
