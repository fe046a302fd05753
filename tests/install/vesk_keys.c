/* A program of an integrator's: links the installed libvesk through its public header only. */
#include <stdio.h>
#include <string.h>

#include <vesk.h>

int main(void) {
  CryptKeyHandle secretKey, publicKey;
  memset(&secretKey, 0, sizeof secretKey);
  memset(&publicKey, 0, sizeof publicKey);
  if (Crypt_Initialize() < 0) return 1;
  const int made = Crypt_GenKey2(0, 4242u, "INSTALL TEST", &secretKey, &publicKey, 512);
  if (made < 0) {
    fprintf(stderr, "Crypt_GenKey2: %d\n", made);
    return 1;
  }
  printf("bits %d\n", Crypt_GetKeyBits(&publicKey));
  Crypt_CloseKey(&secretKey);
  Crypt_CloseKey(&publicKey);
  return Crypt_Done() < 0 ? 1 : 0;
}
