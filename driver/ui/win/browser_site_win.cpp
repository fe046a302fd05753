#include "driver/ui/win/browser_site_win.h"

#include <oleauto.h>

namespace halcyra::ui::win {
namespace {

// The HTML document class of the browser's engine (mshtml); the import libraries lack it.
constexpr CLSID kClsidHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

template <typename T>
void ReleaseInterface(T*& Pointer) {
  if (Pointer != nullptr) Pointer->Release();
  Pointer = nullptr;
}

}  // namespace

bool TBrowserSite::EngineAvailable() {
  IClassFactory* factory = nullptr;
  const HRESULT result = CoGetClassObject(kClsidHtmlDocument, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                          reinterpret_cast<void**>(&factory));
  ReleaseInterface(factory);
  return SUCCEEDED(result);
}

TBrowserSite* TBrowserSite::Create(HWND Window) {
  auto* site = new TBrowserSite(Window);
  if (site->Embed()) return site;
  site->Close();
  site->Release();
  return nullptr;
}

bool TBrowserSite::Embed() {
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&FObject)))) {
    return false;
  }
  if (FAILED(FObject->SetClientSite(this))) return false;
  RECT client{};
  GetClientRect(FWindow, &client);
  if (FAILED(FObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, FWindow, &client))) return false;
  if (FAILED(FObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&FBrowser)))) return false;
  FBrowser->put_Silent(VARIANT_TRUE);  // no script error boxes of the engine's own
  return true;
}

TBrowserSite::~TBrowserSite() { Close(); }

bool TBrowserSite::Navigate(const std::wstring& Url) {
  if (FBrowser == nullptr) return false;
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = SysAllocStringLen(Url.data(), static_cast<UINT>(Url.size()));
  const HRESULT result = FBrowser->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
  VariantClear(&target);
  return SUCCEEDED(result);
}

void TBrowserSite::Resize(const RECT& Client) {
  IOleInPlaceObject* inPlace = nullptr;
  if (FObject != nullptr &&
      SUCCEEDED(FObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
    inPlace->SetObjectRects(&Client, &Client);
    inPlace->Release();
  }
}

void TBrowserSite::Close() {
  ReleaseInterface(FBrowser);
  if (FObject != nullptr) {
    FObject->Close(OLECLOSE_NOSAVE);
    FObject->SetClientSite(nullptr);
  }
  ReleaseInterface(FObject);
}

HRESULT TBrowserSite::QueryInterface(REFIID Iid, void** Out) {
  if (Out == nullptr) return E_POINTER;
  if (Iid == IID_IUnknown || Iid == IID_IOleClientSite) {
    *Out = static_cast<IOleClientSite*>(this);
  } else if (Iid == IID_IOleWindow || Iid == IID_IOleInPlaceSite) {
    *Out = static_cast<IOleInPlaceSite*>(this);
  } else if (Iid == IID_IOleInPlaceUIWindow || Iid == IID_IOleInPlaceFrame) {
    *Out = static_cast<IOleInPlaceFrame*>(this);
  } else {
    *Out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG TBrowserSite::AddRef() { return ++FReferences; }

ULONG TBrowserSite::Release() {
  const ULONG left = --FReferences;
  if (left == 0) delete this;
  return left;
}

HRESULT TBrowserSite::GetMoniker(DWORD, DWORD, IMoniker** Out) {
  if (Out != nullptr) *Out = nullptr;
  return E_NOTIMPL;
}

HRESULT TBrowserSite::GetContainer(IOleContainer** Out) {
  if (Out != nullptr) *Out = nullptr;
  return E_NOINTERFACE;
}

HRESULT TBrowserSite::GetWindow(HWND* Out) {
  if (Out == nullptr) return E_POINTER;
  *Out = FWindow;
  return S_OK;
}

HRESULT TBrowserSite::GetWindowContext(IOleInPlaceFrame** Frame, IOleInPlaceUIWindow** Document, LPRECT Position,
                                       LPRECT Clip, LPOLEINPLACEFRAMEINFO Info) {
  if (Frame == nullptr || Document == nullptr || Position == nullptr || Clip == nullptr || Info == nullptr) {
    return E_POINTER;
  }
  *Frame = this;
  AddRef();
  *Document = nullptr;
  GetClientRect(FWindow, Position);
  *Clip = *Position;
  Info->fMDIApp = FALSE;
  Info->hwndFrame = FWindow;
  Info->haccel = nullptr;
  Info->cAccelEntries = 0;
  return S_OK;
}

HRESULT TBrowserSite::OnPosRectChange(LPCRECT Position) {
  if (Position != nullptr) Resize(*Position);
  return S_OK;
}

}  // namespace halcyra::ui::win
