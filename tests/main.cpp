// Test entry: the framework is initialised once, and HOME points at a fresh
// temporary folder so that no test ever touches the real user folders.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#if JUCE_LINUX
 #include <X11/Xlib.h>

// The framework installs a forgiving X error handler only in applications;
// without one, the tests that run on a virtual X server (no window manager)
// would end on the first harmless error from a window property.
static int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
#endif

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/ondrel-test-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    // Text is drawn with one known font wherever the tests run.
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
       #if JUCE_LINUX
        XSetErrorHandler (ignoreXErrors);
       #endif
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
