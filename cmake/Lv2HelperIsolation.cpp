// Compiled into JUCE's LV2 turtle generator (juce_lv2_helper), which every build runs: it loads
// the plug-in and opens its editor to write the bundle's turtle files, and so the plug-in writes
// its "Default" preset below the home folder and the editor its settings file. What follows runs
// before the generator's main, hence before it loads the plug-in, and keeps those writes in the
// build folder (ROVUROD3_LV2_HELPER_HOME) instead of the files of whoever builds.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace
{
    // Run by root, the editor would rewrite the settings file for all users in /var. In a mount
    // namespace of its own, /var is read-only to this process alone, so the editor keeps its
    // settings in the per-user file below HOME, as it does for any user who cannot write /var.
    // Where the system allows no such namespace (e.g. a container without CAP_SYS_ADMIN), or for
    // another user, nothing changes.
    void makeVarReadOnlyForThisProcess()
    {
        if (geteuid() != 0 || unshare (CLONE_NEWNS) != 0)
            return;

        // Nothing mounted below may reach the rest of the system.
        if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;

        if (mount ("/var", "/var", nullptr, MS_BIND | MS_REC, nullptr) == 0)
            mount (nullptr, "/var", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    }

    // JUCE finds the documents folder (through ~/.config/user-dirs.dirs) and the per-user settings
    // from HOME; the libraries it loads keep their caches in the XDG folders, which then follow HOME.
    void useHomeInTheBuildFolder()
    {
        std::error_code ignored;
        std::filesystem::create_directories (ROVUROD3_LV2_HELPER_HOME, ignored);

        setenv ("HOME", ROVUROD3_LV2_HELPER_HOME, 1);

        for (const auto* name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            unsetenv (name);
    }

    const bool isolated = []
    {
        makeVarReadOnlyForThisProcess();
        useHomeInTheBuildFolder();
        return true;
    }();
} // namespace
