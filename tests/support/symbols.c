int Plain(void) {
    return 1;
}

int _Decorated(void) {
    return 2;
}
