/*
 * automation.h: the C interface of the automation runtime (libautomation.so.1), for hosts
 * written in C or in any language with a C foreign-function interface.
 *
 * Conventions
 * - Every function that can fail returns an HRESULT (AM_S_OK, or a negative code); on failure
 *   am_last_error() gives the UTF-8 text of what went wrong. No C++ exception ever leaves
 *   these functions.
 * - Handles are opaque. An am_variant is a value owned by whoever made it with am_variant_new
 *   and freed with am_variant_free. An am_object is one counted reference to an automation
 *   object, released with am_object_release; the object goes when its last reference does.
 * - Texts are UTF-8, in and out. Texts handed out (am_variant_get_text) are the caller's, freed
 *   with am_free.
 * - Threads: a handle is not safe for concurrent use. The driver's objects belong to the
 *   thread that created them (the apartment model): call them from that thread only; a call
 *   from any other is refused with AM_RPC_E_WRONG_THREAD. The last-error text is per thread.
 */
#ifndef AUTOMATION_H
#define AUTOMATION_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define AM_API
#else
#define AM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t am_hresult;

/* A value as an am_hresult, spelled as each language spells a cast (C++ hosts build with
   -Wold-style-cast). */
#ifdef __cplusplus
#define AM_HRESULT(v) (static_cast<am_hresult>(v))
#else
#define AM_HRESULT(v) ((am_hresult)(v))
#endif

#define AM_SUCCEEDED(hr) (AM_HRESULT(hr) >= 0)
#define AM_FAILED(hr) (AM_HRESULT(hr) < 0)

#define AM_S_OK AM_HRESULT(0)
#define AM_S_FALSE AM_HRESULT(1)
#define AM_E_NOTIMPL AM_HRESULT(0x80004001u)
#define AM_E_POINTER AM_HRESULT(0x80004003u)
#define AM_E_FAIL AM_HRESULT(0x80004005u)
#define AM_E_UNEXPECTED AM_HRESULT(0x8000FFFFu)
#define AM_E_OUTOFMEMORY AM_HRESULT(0x8007000Eu)
#define AM_E_INVALIDARG AM_HRESULT(0x80070057u)
#define AM_DISP_E_MEMBERNOTFOUND AM_HRESULT(0x80020003u)
#define AM_DISP_E_TYPEMISMATCH AM_HRESULT(0x80020005u)
#define AM_DISP_E_UNKNOWNNAME AM_HRESULT(0x80020006u)
#define AM_DISP_E_EXCEPTION AM_HRESULT(0x80020009u)
#define AM_DISP_E_BADINDEX AM_HRESULT(0x8002000Bu)
#define AM_DISP_E_BADPARAMCOUNT AM_HRESULT(0x8002000Eu)
#define AM_REGDB_E_CLASSNOTREG AM_HRESULT(0x80040154u)
#define AM_CO_E_CLASSSTRING AM_HRESULT(0x800401F3u)
#define AM_CO_E_DLLNOTFOUND AM_HRESULT(0x800401F8u)
#define AM_RPC_E_WRONG_THREAD AM_HRESULT(0x8001010Eu)

/* Kind codes of a variant: the platform's VARTYPE values. */
typedef uint16_t am_vartype;
enum {
  AM_VT_EMPTY = 0,
  AM_VT_NULL = 1,
  AM_VT_I2 = 2,
  AM_VT_I4 = 3,
  AM_VT_R4 = 4,
  AM_VT_R8 = 5,
  AM_VT_CY = 6,   /* currency: a 64-bit integer of ten-thousandths */
  AM_VT_DATE = 7, /* days since 1899-12-30, the fraction being the time of day */
  AM_VT_BSTR = 8, /* text */
  AM_VT_DISPATCH = 9,
  AM_VT_ERROR = 10,
  AM_VT_BOOL = 11,
  AM_VT_VARIANT = 12,
  AM_VT_I1 = 16,
  AM_VT_UI1 = 17,
  AM_VT_UI2 = 18,
  AM_VT_UI4 = 19,
  AM_VT_I8 = 20,
  AM_VT_UI8 = 21,
  AM_VT_INT = 22,
  AM_VT_UINT = 23,
  AM_VT_LPSTR = 30, /* 8-bit text */
  AM_VT_ARRAY = 0x2000,
  AM_VT_BYREF = 0x4000
};

typedef struct am_variant am_variant;
typedef struct am_object am_object;

/* One dimension of an array. */
typedef struct am_bound {
  uint32_t count;
  int32_t lower_bound;
} am_bound;

/* ---- errors and memory */

/* The text of the calling thread's last failure, "" after a success. Valid until the thread's
 * next call into this interface. */
AM_API const char* am_last_error(void);
/* For callbacks of an exported object: the description the caller receives with the failure
 * the callback is about to return. */
AM_API void am_set_error(const char* text);
/* Frees what this interface handed out (texts). NULL is ignored. */
AM_API void am_free(void* memory);
/* The runtime's version, "major.minor.patch". */
AM_API const char* am_version(void);

/* ---- variants */

/* A new EMPTY variant. */
AM_API am_hresult am_variant_new(am_variant** out);
/* NULL is ignored. */
AM_API void am_variant_free(am_variant* variant);
/* target = a copy of the value of source, references followed. */
AM_API am_hresult am_variant_copy(am_variant* target, const am_variant* source);

AM_API am_hresult am_variant_set_empty(am_variant* variant);
AM_API am_hresult am_variant_set_null(am_variant* variant);
AM_API am_hresult am_variant_set_int32(am_variant* variant, int32_t value); /* AM_VT_I4 */
AM_API am_hresult am_variant_set_int64(am_variant* variant, int64_t value); /* AM_VT_I8 */
AM_API am_hresult am_variant_set_double(am_variant* variant, double value);
AM_API am_hresult am_variant_set_currency(am_variant* variant, int64_t ten_thousandths);
AM_API am_hresult am_variant_set_date(am_variant* variant, double days);
AM_API am_hresult am_variant_set_bool(am_variant* variant, int value);
/* UTF-8 text of `length` bytes (which may hold zero bytes). */
AM_API am_hresult am_variant_set_text(am_variant* variant, const char* text, size_t length);
/* Adds a reference to the object; the variant holds its own. */
AM_API am_hresult am_variant_set_object(am_variant* variant, am_object* object);
/* An array of `dims` dimensions (1 to 64), every element EMPTY. */
AM_API am_hresult am_variant_set_array(am_variant* variant, uint32_t dims, const am_bound* bounds);
/* A reference to target's storage, for a by-reference argument: what the callee writes lands
 * in target. The reference owns nothing; target must outlive it. */
AM_API am_hresult am_variant_set_ref(am_variant* variant, am_variant* target);

/* The kind as stored, AM_VT_BYREF included. */
AM_API am_vartype am_variant_type(const am_variant* variant);
/* The kind of the value, references followed; arrays are AM_VT_ARRAY | AM_VT_VARIANT. */
AM_API am_vartype am_variant_kind(const am_variant* variant);

/* Reading converts as the platform does (text "12" reads as 12, a double as text, ...);
 * AM_DISP_E_TYPEMISMATCH when the value does not convert. */
AM_API am_hresult am_variant_get_int32(const am_variant* variant, int32_t* value);
AM_API am_hresult am_variant_get_int64(const am_variant* variant, int64_t* value);
AM_API am_hresult am_variant_get_double(const am_variant* variant, double* value);
AM_API am_hresult am_variant_get_currency(const am_variant* variant, int64_t* ten_thousandths);
AM_API am_hresult am_variant_get_date(const am_variant* variant, double* days);
AM_API am_hresult am_variant_get_bool(const am_variant* variant, int* value);
/* *text: a new NUL-terminated UTF-8 text (free it with am_free); *length (may be NULL): its
 * length in bytes without the terminator. */
AM_API am_hresult am_variant_get_text(const am_variant* variant, char** text, size_t* length);
/* A new reference to the object (release it); NULL for an EMPTY variant. */
AM_API am_hresult am_variant_get_object(const am_variant* variant, am_object** object);

/* Through a by-reference variant (a by-reference argument an exported object receives): stores
 * value into the storage it references, converted to that storage's kind. */
AM_API am_hresult am_variant_store(const am_variant* reference, const am_variant* value);

/* ---- arrays; an index holds one value per dimension, the first dimension first */

AM_API am_hresult am_array_dims(const am_variant* array, uint32_t* dims);
/* dim counts from 1. */
AM_API am_hresult am_array_bound(const am_variant* array, uint32_t dim, am_bound* bound);
/* element = a copy of the element; AM_DISP_E_BADINDEX outside the bounds. */
AM_API am_hresult am_array_get(const am_variant* array, const int32_t* index, am_variant* element);
AM_API am_hresult am_array_put(am_variant* array, const int32_t* index, const am_variant* element);

/* ---- objects */

/* A new object of a registered class, by ProgID ("oktalEq.Halcyrav41") or class identifier
 * in registry form ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"). */
AM_API am_hresult am_create(const char* progid_or_clsid, am_object** object);
/* Another reference to the same object. */
AM_API am_hresult am_object_share(am_object* object, am_object** copy);
/* NULL is ignored. */
AM_API void am_object_release(am_object* object);

/* Calls a method by name (any letter case). args: count variants in call order, the first
 * argument first; a by-reference argument is a variant made with am_variant_set_ref. result
 * may be NULL. A failure the callee reports comes back as AM_DISP_E_EXCEPTION with its
 * description in am_last_error(). */
AM_API am_hresult am_call(am_object* object, const char* method, am_variant* const* args, size_t count,
                          am_variant* result);

/* Unloads the modules loaded for objects that are all gone; for a host's orderly exit. */
AM_API void am_free_unused_modules(void);

/* ---- exporting a host object (an equipment manager) */

typedef struct am_callbacks {
  /* The identifier (0 or more) of the method with this name, compared as the host likes
   * (the platform ignores letter case); negative when there is none. */
  int32_t (*find_method)(void* context, const char* name);
  /* Runs a method. args: count variants in call order, owned by the runtime for the time of
   * the call; a by-reference argument has AM_VT_BYREF in am_variant_type: write it with
   * am_variant_store. result starts EMPTY. A failure with a description (set by am_set_error
   * just before returning) reaches the caller as AM_DISP_E_EXCEPTION carrying that text; one
   * without reaches it as the code returned. */
  am_hresult (*invoke)(void* context, int32_t method, am_variant* const* args, size_t count, am_variant* result);
  /* Called once, when the last reference to the object goes. May be NULL. */
  void (*release)(void* context);
} am_callbacks;

/* A new automation object whose methods are the callbacks'; *object holds its first
 * reference. The table is copied; context is passed to every callback. */
AM_API am_hresult am_object_export(const am_callbacks* callbacks, void* context, am_object** object);

#ifdef __cplusplus
}
#endif

#endif /* AUTOMATION_H */
