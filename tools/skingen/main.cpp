// skingen OUTPUT-FOLDER: draws the whole skin set into the folder (created when missing).
// The output depends only on this program, so running it again gives the same bytes.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "extras.h"
#include "skinset.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTPUT-FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "skingen: cannot create %s\n", out.string().c_str());
        return 1;
    }
    using namespace skingen;
    bool ok = true;
    for (const Window& w : {MainWindow(), ButtonPage(), DpiPage(), MessageBox(false), MessageBox(true), MacroManager(), ComboDialog()}) {
        ok = WriteWindow(w, out) && ok;
    }
    ok = WriteMouseViews(out) && ok;
    ok = WriteExtras(out) && ok;
    if (!ok) {
        std::fprintf(stderr, "skingen: could not write every file into %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
