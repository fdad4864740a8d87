// Loaded by the canary at run time: thread-local data of a library loaded after start, as Qt's
// image plugins bring it (libjpeg's), which glibc allocates block by block.
namespace {

thread_local int touches = 0;

} // namespace

extern "C" int canaryTouchTls()
{
    return ++touches;
}
