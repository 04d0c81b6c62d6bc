// A program that macros of the tests start with shell: it writes its
// arguments, one a line, to the file named first, and with "wait" as the
// second argument it stays until the file named third exists.
#include <fstream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    {
        std::ofstream out(argv[1], std::ios::binary);
        for (int i = 2; i < argc; i++) out << argv[i] << "\n";
    }
    if (argc > 3 && std::string(argv[2]) == "wait") {
        for (int i = 0; i < 3000 && access(argv[3], F_OK) != 0; i++) usleep(10000);
    }
    return 0;
}
