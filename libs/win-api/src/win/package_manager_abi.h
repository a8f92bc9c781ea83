/*
 * Declares, in the runtime's vtable order, the Windows Runtime package and deployment interfaces
 * the library calls, along with the class name and the interface identifiers used to activate and
 * query them. IPackageManager gives an IPackageIterable, whose IPackageIterator yields IPackage
 * objects; each package's IPackageId carries its names and version. The deployment methods return
 * an IDeploymentOperation, whose GetResults gives an IDeploymentResult. Each method is pure
 * virtual on top of IInspectable, so a method's slot depends on every method declared before it in
 * the same struct; reordering or removing one moves all that follow.
 */
#pragma once
// The few pieces of the Windows Runtime package manager the library calls, declared from their
// documented shapes (the cross toolchain has no header for them). Methods the library never calls
// keep their vtable slot under a placeholder name.
#include <windows.h>
#include <asyncinfo.h>
#include <inspectable.h>
#include <hstring.h>

namespace win_api::package_abi {

// Windows.Management.Deployment.DeploymentProgress
struct DeploymentProgress {
    // Crosses the ABI by value, so the field order and the 32-bit widths must stay as they are.
    INT32 state;
    UINT32 percentage;
};

// Windows.ApplicationModel.PackageVersion
struct PackageVersion {
    // Four 16-bit parts, major first, filled by get_Version.
    UINT16 major;
    UINT16 minor;
    UINT16 build;
    UINT16 revision;
};

// Windows.ApplicationModel.IPackageId
struct IPackageId : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    // Fills a PackageVersion in place rather than returning an interface.
    virtual HRESULT STDMETHODCALLTYPE get_Version(PackageVersion* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Architecture(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResourceId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Publisher(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PublisherId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FullName(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FamilyName(HSTRING* value) = 0;
};

// Windows.ApplicationModel.IPackage
struct IPackage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(IPackageId** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_InstalledLocation(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsFramework(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Dependencies(IInspectable** value) = 0;
};

// Windows.Foundation.Collections.IIterator<Windows.ApplicationModel.Package>
struct IPackageIterator : IInspectable {
    // Same slot order as the iterator used by the package walk.
    virtual HRESULT STDMETHODCALLTYPE get_Current(IPackage** current) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean* has_current) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveNext(boolean* has_current) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 capacity, IPackage** items, UINT32* actual) = 0;
};

// Windows.Foundation.Collections.IIterable<Windows.ApplicationModel.Package>
struct IPackageIterable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE First(IPackageIterator** first) = 0;
};

// Windows.Management.Deployment.IDeploymentResult
struct IDeploymentResult : IInspectable {
    // get_ExtendedErrorCode gives the HRESULT behind a failed deployment, and get_ErrorText gives
    // its message.
    virtual HRESULT STDMETHODCALLTYPE get_ErrorText(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActivityId(GUID* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExtendedErrorCode(HRESULT* value) = 0;
};

// Windows.Foundation.IAsyncOperationWithProgress<DeploymentResult, DeploymentProgress>
struct IDeploymentOperation : IInspectable {
    // The handlers are typed only as IUnknown here, so nothing at compile time checks which
    // handler interface is passed.
    virtual HRESULT STDMETHODCALLTYPE put_Progress(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Progress(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    // Gives the deployment result once the operation has finished.
    virtual HRESULT STDMETHODCALLTYPE GetResults(IDeploymentResult** results) = 0;
};

// Windows.Management.Deployment.IPackageManager
struct IPackageManager : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE AddPackageAsync(void*, void*, UINT32, IDeploymentOperation**) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdatePackageAsync(void*, void*, UINT32, IDeploymentOperation**) = 0;
    // Takes the package's full name and returns an operation that the caller has to follow to
    // learn the outcome.
    virtual HRESULT STDMETHODCALLTYPE RemovePackageAsync(HSTRING package_full_name, IDeploymentOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE StagePackageAsync(void*, void*, IDeploymentOperation**) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterPackageAsync(void*, void*, UINT32, IDeploymentOperation**) = 0;
    // Lists packages without a user filter; the method below takes a user's security id.
    virtual HRESULT STDMETHODCALLTYPE FindPackages(IPackageIterable** packages) = 0;
    // FindPackagesForUser(userSecurityId); an empty id means the current user.
    virtual HRESULT STDMETHODCALLTYPE FindPackagesByUserSecurityId(HSTRING user_security_id,
                                                                   IPackageIterable** packages) = 0;
};

// The runtime class name handed to RoActivateInstance.
inline constexpr wchar_t kPackageManagerClass[] = L"Windows.Management.Deployment.PackageManager";

inline constexpr GUID kIidPackageManager = {0x9a7d4b65, 0x5e8f, 0x4fc7, {0xa2, 0xe5, 0x7f, 0x69, 0x25, 0xcb, 0x8b, 0x53}};
inline constexpr GUID kIidPackage = {0x163c792f, 0xbd75, 0x413c, {0xbf, 0x23, 0xb1, 0xfe, 0x7b, 0x95, 0xd8, 0x25}};
// Used to query a package's id object by its identifier.
inline constexpr GUID kIidPackageId = {0x1adb665e, 0x37c7, 0x4790, {0x99, 0x80, 0xdd, 0x7a, 0xe7, 0x4e, 0x8b, 0xb2}};
inline constexpr GUID kIidDeploymentResult = {0x2563b9ae, 0xb77d, 0x4c1f, {0x8a, 0x7b, 0x20, 0xe6, 0xad, 0x51, 0x5e, 0xf3}};
// Parameterised interfaces: the identifiers Windows derives from their type signatures.
inline constexpr GUID kIidPackageIterable = {0x69ad6aa7, 0x0c49, 0x5f27, {0xa5, 0xeb, 0xef, 0x4d, 0x59, 0x46, 0x7b, 0x6d}};
// Used with kIidPackageIterable to query the iteration objects by identifier.
inline constexpr GUID kIidPackageIterator = {0x0217f069, 0x025c, 0x5ee6, {0xa8, 0x7f, 0xe7, 0x82, 0xe3, 0xb6, 0x23, 0xae}};
inline constexpr GUID kIidDeploymentOperation = {0x5a97aab7, 0xb6ea, 0x55ac, {0xa5, 0xdc, 0xd5, 0xb1, 0x64, 0xd9, 0x4e, 0x94}};
// Lets an IDeploymentOperation be queried for the IAsyncInfo interface from asyncinfo.h, to read
// its status and error code or to close it.
inline constexpr GUID kIidAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace win_api::package_abi
