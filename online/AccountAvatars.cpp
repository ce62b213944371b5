// AccountAvatars.cpp - the account's avatar: download, upload and the providers' pictures (see
// AccountWeb.h).
#include "AccountTransport.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJobQueue.h"
#include "EngFileName.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"

#include <cstring>
#include <memory>
#include <string>

using namespace account_web;

// Moves avatar pictures between the disk, the web service and the sign-in providers. Both ways of
// uploading check their arguments, take the session token on the caller's thread and end in
// UploadAvatar, which packs, seals and sends the picture; the background one leaves its result in
// the upload object. A provider's picture is fetched by a registered downloader into a temporary
// file, sent by the same upload and then deleted.
char Account_DownloadAvatarToFile(const char* remoteName, const char* localPath)
{
  if (!remoteName || !remoteName[0] || !localPath || !localPath[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const char* localExt = EngMiscGetExtensionFromFilename(localPath);
  if (!localExt || strlen(localExt) < 2)
  {
    DebugError(ENG_FN, "No extension in filename [%s].", localPath);
    return 0;
  }
  const char* remoteExt = EngMiscGetExtensionFromFilename(remoteName);
  if (!remoteExt || strlen(remoteExt) < 2)
  {
    DebugError(ENG_FN, "No extension in filename2 [%s].", remoteName);
    return 0;
  }
  std::string url = WebServiceUrl(WEB_SCRIPT_AVATARS) + "/" + WebServiceUrlEncode(remoteName);
  CurlInterface transfer("AccDAF");
  return transfer.DownloadFromUrlToFile(url.c_str(), nullptr, 5242880, 0, localPath, WebServiceTimeoutSeconds(),
                                        nullptr);
}

// Text fields come first and the raw picture last: user Ann with a PNG and token T gives
// UN:Ann_^_png_^_T_#_ followed by the bytes. They are appended by size, since a picture holds zero
// bytes that would end a C string. A null token leaves its field empty, but the name and extension
// must not be null.
std::string Account_MakeAvatarUploadPayload(const char* userName, const char* extension, const char* token,
                                            const void* data, unsigned size)
{
  std::string payload = std::string("UN:") + userName + "_^_" + extension + "_^_" + (token ? token : "") + "_#_";
  payload.append(static_cast<const char*>(data), size);
  return payload;
}

namespace
{
// What an upload needs before it is sent (main thread); false (logged) when it cannot be made.
bool UploadArgumentsOk(const char* fn, const char* userName, const char* path)
{
  if (!userName || !userName[0] || !path || !path[0])
  {
    DebugErrorCode(fn, BAPA);
    return false;
  }
  if (!EngMiscGetExtensionFromFilename(path))
  {
    DebugError(fn, "No extension in file.");
    return false;
  }
  return true;
}

// The upload itself, with the session's token taken before (any thread).
char UploadAvatar(const char* userName, const char* path, const std::string& token)
{
  const char* ext = EngMiscGetExtensionFromFilename(path);
  unsigned size = 0;
  char* bytes = reinterpret_cast<char*>(Account_GetPngDataFromPhoto(path, &size));
  // Lowered because the allowed list is compared by exact case, so JPG would otherwise be refused;
  // that list also accepts an empty extension, which is why emptiness is tested separately below.
  std::string rawExt = ext;
  for (char& c : rawExt)
    c = char(tolower((unsigned char)c));
  if (bytes)
    ext = "png";
  else if (!Account_IsAvatarExtensionAllowed(rawExt.c_str()) || rawExt.empty())
  {
    // Stored under an extension no game takes, it would make the account refused at every sign-in.
    DebugError(ENG_FN, "Picture <%s> could not be read and is of a kind avatars cannot be: not uploaded", path);
    return 0;
  }
  else
  {
    // ext now points into rawExt, which must stay alive and unchanged until the payload is built.
    ext = rawExt.c_str();
    bytes = static_cast<char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
  }
  if (!bytes || size == 0)
  {
    DebugError(ENG_FN, "Empty file.");
    EngFree(bytes, 0, ENG_FN);
    return 0;
  }
  std::string payload =
      Account_MakeAvatarUploadPayload(userName, ext, token.c_str(), bytes, size);
  EngFree(bytes, 0, ENG_FN);
  std::string key = WebServiceKey(WEB_SCRIPT_UPLOAD_AVATAR);
  unsigned sealedSize = 0;
  char* sealed = EngZlibEncryptAndCompressData(key.c_str(), payload.data(), unsigned(payload.size()), &sealedSize, 0);
  if (!sealed || sealedSize == 0)
  {
    EngFree(sealed, 0, ENG_FN);
    return 0;
  }
  CurlInterface transfer("AccUpAv");
  std::string url = WebServiceUrl(WEB_SCRIPT_UPLOAD_AVATAR);
  // The service answers "Y <bytes stored>"; only a whole upload counts (CurlInterface checks the count).
  char ok = transfer.UploadToUrl(url.c_str(), sealed, sealedSize, WebServiceTimeoutSeconds(), nullptr);
  EngFree(sealed, 0, ENG_FN);
  if (!ok)
    DebugError(ENG_FN, "Problem uploading avatar.");
  return ok;
}
}  // namespace

char Account_UploadAvatarToServer(const char* userName, const char* path)
{
  if (!UploadArgumentsOk(ENG_FN, userName, path))
    return 0;
  return UploadAvatar(userName, path, Account_GetSessionToken(userName));
}

std::shared_ptr<AccountAvatarUpload> AccountAvatarUpload::Start(const char* userName, const char* path)
{
  if (!UploadArgumentsOk(ENG_FN, userName, path))
    return nullptr;
  std::shared_ptr<AccountAvatarUpload> upload(new AccountAvatarUpload());
  upload->userName = userName;
  upload->path = path;
  // Looking up the token can renew the session and change the unlocked session maps, so it happens
  // here and Send uses only the object's own copies.
  upload->token = Account_GetSessionToken(userName);
  return upload;
}

void AccountAvatarUpload::SendInBackground(std::shared_ptr<AccountAvatarUpload> upload)
{
  // The job holds its own reference, so the upload outlives a caller that drops it before Send has
  // finished.
  if (upload)
    Background().Run([upload] { upload->Send(); });
}

void AccountAvatarUpload::Send()
{
  stored = UploadAvatar(userName.c_str(), path.c_str(), token);
  // Set last, with release order: a thread that reads done as true with acquire order also sees
  // the final value of stored.
  done.store(true, std::memory_order_release);
}

namespace
{
AccountPictureDownloader g_pictureDownloaders[ACCOUNT_TYPE_APPLE + 1] = {};
}

void Account_SetProviderPictureDownloader(_AccountType type, AccountPictureDownloader downloader)
{
  if (type >= ACCOUNT_TYPE_NONE && type <= ACCOUNT_TYPE_APPLE)
    g_pictureDownloaders[type] = downloader;
}

char Account_UpdateAvatarIfNeeded(_AccountType type, const char* userName, const char* facebookId,
                                  const char* imageUrl, AccountPopups* popups, char showPopups)
{
  if (type != ACCOUNT_TYPE_FACEBOOK && type != ACCOUNT_TYPE_GOOGLE)
  {
    DebugError(ENG_FN, "Bad account type %d.", int(type));
    return 0;
  }
  const char* source = type == ACCOUNT_TYPE_FACEBOOK ? facebookId : imageUrl;
  if (!Account_IsUserNameValid(userName) || !source || !source[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  showPopups = CheckPopups(ENG_FN, popups, showPopups);
  // The user name becomes a file name here, hence the validity check above; the .jpg ending gives
  // the upload the extension it insists on.
  std::string file = PrefFolderGetMainFolderWithFileAppended((std::string(userName) + ".jpg").c_str());
  if (showPopups)
    FlashContacting(popups, "Getting info...");
  AccountPictureDownloader download = g_pictureDownloaders[type];
  char ok = 0;
  if (download && download(source, file.c_str()))
  {
    if (showPopups)
      FlashContacting(popups, "Updating info...");
    ok = Account_UploadAvatarToServer(userName, file.c_str());
  }
  else if (!download)
    DebugError(ENG_FN, "No picture source for account type %d.", int(type));
  // Reached after success and failure alike, so a partly written download does not stay behind;
  // the upload has finished reading by now because it runs on this thread.
  EngFileDeleteIfExists(file.c_str(), 0);
  return ok;
}
