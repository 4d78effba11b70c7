/*
 * Prints its arguments from the second on in brackets and exits with the first: "3 a b" gives
 * "[a][b]", another line and status 3.
 */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    for (int i = 2; i < argc; i++)
        printf("[%s]", argv[i]);
    printf("\nsecond line\n");
    return argc > 1 ? atoi(argv[1]) : 0;
}
