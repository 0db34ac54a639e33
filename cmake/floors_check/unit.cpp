// Defines one function that takes nothing and always returns zero.
int floorsCheckUnit() { return 0; }
