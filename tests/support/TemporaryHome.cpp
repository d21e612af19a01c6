/*
 * Points HOME and TMPDIR at a fresh folder made with mkdtemp for the object's lifetime. The
 * earlier values are saved so the destructor can restore or unset them after removing the folder
 * and everything in it.
 */
#include "support/TemporaryHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace
{
    std::optional<std::string> environmentVariable (const char* name)
    {
        if (const char* value = std::getenv (name))
            return value;
        return std::nullopt;
    }

    void restoreEnvironmentVariable (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }
} // namespace

TemporaryHome::TemporaryHome() :
    previousHome (environmentVariable ("HOME")),
    previousTemporaryFolder (environmentVariable ("TMPDIR"))
{
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so afterwards pattern holds the
    // created folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "rovurod3-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");

    folder = pattern;
    setenv ("HOME", folder.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    const auto temporaryFolder = std::filesystem::path (folder) / "tmp";
    std::filesystem::create_directory (temporaryFolder);
    setenv ("TMPDIR", temporaryFolder.c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    // Removal errors are swallowed, so the destructor never throws over a folder that is already
    // gone or partly removed.
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);

    restoreEnvironmentVariable ("HOME", previousHome);
    restoreEnvironmentVariable ("TMPDIR", previousTemporaryFolder);
}
