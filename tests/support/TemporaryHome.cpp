#include "support/TemporaryHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TemporaryHome::TemporaryHome()
{
    if (const char* home = std::getenv ("HOME"))
    {
        previousHome = home;
        hadHome = true;
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "rovurod3-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");

    folder = pattern;
    setenv ("HOME", folder.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
}

TemporaryHome::~TemporaryHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);

    if (hadHome)
        setenv ("HOME", previousHome.c_str(), 1);
    else
        unsetenv ("HOME");
}
