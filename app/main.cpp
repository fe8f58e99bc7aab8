#include "app/Version.h"
#include "app/core/modGlobal.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    using namespace velmora;
    try {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--version") == 0) {
                std::printf("velmora %s\n", VersionText());
                return 0;
            }
        }
        std::printf("velmora %s: the start-up window is not built yet.\n", VersionText());
        return 0;
    } catch (const QuitRequest& quit) {
        ReportQuit(quit);
        return 1;
    }
}
