/* A minimal host in C: the driver by its ProgID, an equipment manager, switch-on, one sale.
 * host_c ACCESS_POINT SUB_DEALER OPERATOR PASSPHRASE GATEWAY_KEY_SERIAL POINT_KEY_SERIAL */
#include <automation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Makes a new text variant; the caller frees it with am_variant_free. */
static am_variant* text(const char* s) {
  am_variant* v;
  am_variant_new(&v);
  am_variant_set_text(v, s, strlen(s));
  return v;
}
static void die(const char* what) {
  /* Reads the runtime's last error, so it is called right after the failing step. It does not
     return. */
  fprintf(stderr, "%s: %s\n", what, am_last_error());
  exit(1);
}

/* The equipment manager: answers GetAppProperty (method 0), accepts everything else. */
static int32_t find(void* c, const char* name) {
  (void)c;
  /* The number chosen here is the `m` that invoke tests. */
  return strcmp(name, "GetAppProperty") == 0 ? 0 : 1;
}
static am_hresult invoke(void* c, int32_t m, am_variant* const* a, size_t n, am_variant* r) {
  (void)c;
  /* Arguments come in call order: a[1] is the property name and a[2] the reference that takes the
     answer. "Language" gives "ru", any other name ".". */
  if (m == 0 && n == 3) {
    char* name;
    am_variant_get_text(a[1], &name, NULL);
    am_variant* v = text(strcmp(name, "Language") == 0 ? "ru" : ".");
    am_variant_store(a[2], v);
    am_variant_free(v);
    am_free(name);
  }
  return am_variant_set_bool(r, 1);
}

/* Name(InData, OutData by reference, time-out); out receives OutData. */
static void call(am_object* driver, const char* method, am_variant* in, am_variant* out) {
  am_variant *ref, *timeout, *result;
  int ok = 0;
  am_variant_new(&ref);
  /* The driver writes its answer through this reference into the caller's `out`, which must stay
     alive during the call. */
  am_variant_set_ref(ref, out);
  am_variant_new(&timeout);
  am_variant_set_int32(timeout, 60000);
  am_variant* args[] = {in, ref, timeout};
  am_variant_new(&result);
  /* Three ways to fail: the call itself, a result that is not a boolean, or a false one. Each ends
     the program with the method's name. */
  if (AM_FAILED(am_call(driver, method, args, 3, result)) || AM_FAILED(am_variant_get_bool(result, &ok)) || !ok)
    die(method);
  am_variant_free(ref);
  am_variant_free(timeout);
  am_variant_free(result);
}

/* A 2-D array of two rows (first index 0: names, 1: values), all texts. */
static am_variant* table(int n, const char** names, char** values) {
  am_variant* t;
  /* Each bound is an element count and a first index: two rows, `n` columns. */
  am_bound b[2] = {{2, 0}, {(uint32_t)n, 0}};
  am_variant_new(&t);
  am_variant_set_array(t, 2, b);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < 2; ++i) {
      /* Row first, then column: the phone table has "PHONE" at {0, 0} and its number at {1, 0}. */
      int32_t at[2] = {i, j};
      am_variant* v = text(i ? values[j] : names[j]);
      am_array_put(t, at, v);
      am_variant_free(v);
    }
  return t;
}

int main(int argc, char** argv) {
  /* Six values plus the program's name. Wrong usage exits with 2, a failed step with 1. */
  if (argc != 7) {
    fprintf(stderr, "usage: %s AP SD OP PASSPHRASE GATEWAY_KEY POINT_KEY\n", argv[0]);
    return 2;
  }
  am_object *driver, *manager;
  am_variant *v, *desc, *ref, *out, *item, *result;
  am_callbacks callbacks = {find, invoke, NULL};
  if (AM_FAILED(am_create("oktalEq.Halcyrav41", &driver))) die("create");
  am_object_export(&callbacks, NULL, &manager);
  am_variant_new(&v);
  am_variant_set_object(v, manager);
  am_variant_new(&desc);
  am_variant_new(&ref);
  /* Init and Open share this reference, so both write their description into `desc`. */
  am_variant_set_ref(ref, desc);
  am_variant_new(&result);
  am_variant* init[] = {v, ref};
  am_variant* open[] = {text("c-host"), ref};
  /* Open is tried only after Init has succeeded. */
  if (AM_FAILED(am_call(driver, "Init", init, 2, result)) || AM_FAILED(am_call(driver, "Open", open, 2, result)))
    die("Init/Open");
  const char* names[] = {"AccessPointCode", "SubDealerCode",   "OperatorCode",   "SecretKeyPassphrase",
                         "OpenKeySerial",   "SecretKeySerial", "UpdateProviders"};
  /* Paired with `names` by position: argv[5] goes under "OpenKeySerial". A new setting needs an
     entry in both arrays and a larger count in the table call. */
  char* values[] = {argv[1], argv[2], argv[3], argv[4], argv[5], argv[6], "1"};
  am_bound one = {1, 0};
  int32_t first = 0;
  am_variant* settings;
  am_variant_new(&settings); /* [table] */
  am_variant_set_array(settings, 1, &one);
  am_array_put(settings, &first, table(7, names, values));
  am_variant_new(&out);
  call(driver, "SetSettings", settings, out);
  /* Still empty here, it serves as Enable's InData; later it receives the elements read from the
     sale's answer. */
  am_variant_new(&item);
  call(driver, "Enable", item, out);
  /* provider 101: 100.00 to the account, 102.00 taken, the phone as its one field */
  const char* field[] = {"PHONE"};
  char* phone[] = {"+7(916)123-45-67"};
  const int32_t amounts[] = {100, 100, 102};
  am_bound b = {5, 0};
  am_variant* in;
  am_variant_new(&in);
  am_variant_set_array(in, 1, &b);
  for (int32_t i = 0; i < 5; ++i) {
    am_variant* e = i == 0 ? text("101") : i == 4 ? table(1, field, phone) : text("");
    /* Elements 1 to 3 start as empty texts and become numbers here: i = 3 takes amounts[2], 102. */
    if (i > 0 && i < 4) am_variant_set_int32(e, amounts[i - 1]);
    am_array_put(in, &i, e);
    am_variant_free(e);
  }
  call(driver, "AuthorizeService", in, out);
  char *session, *receipt;
  int32_t at = 0;
  am_array_get(out, &at, item);
  am_variant_get_text(item, &session, NULL);
  /* Element 0 of the answer was the session, element 3 is the receipt. Both texts are separate
     allocations, so `item` can be reused between them. */
  at = 3;
  am_array_get(out, &at, item);
  am_variant_get_text(item, &receipt, NULL);
  printf("session %s\n", session);
  for (char* c = receipt; *c; ++c)
    if (*c != '\r') putchar(*c);
  putchar('\n');
  am_free(session);
  am_free(receipt);
  am_call(driver, "Close", NULL, 0, NULL);
  am_object_release(driver);
  am_object_release(manager);
  /* Comes after the releases, since a module with live objects still counts as used. */
  am_free_unused_modules();
  return 0;
}
