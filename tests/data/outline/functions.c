#include <stdio.h>
#define MAX 10
#if A
#ifdef B
struct point {
#else
#endif
#endif
#endif
/* a comment */
static int add(int a, int b)
{
    switch (a) {
    case 1:
    default:
    }
    return a + b;
}
int main(void)
{
    if (add(1, 2)) return 1;
    return 0;
}
