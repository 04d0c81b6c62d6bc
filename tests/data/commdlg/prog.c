int main;
