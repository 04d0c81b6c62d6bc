// Entry of the program vjw.
#include <cstdio>

// Stand-in: start-up, the main loop and shutdown are not built yet.
int main()
{
    std::fputs("vjw: the editor cannot start yet\n", stderr);
    return 1;
}
