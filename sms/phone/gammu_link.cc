/*
 * Talks to a phone through the Gammu library: opens a connection for a console port, sends text
 * and picture messages, and reads phone book locations. Open resolves the port, then configures
 * and connects a Gammu state machine held in State, and registers a send-status callback that
 * writes into that State. Each send encodes its content into one or more SMS parts with
 * GSM_EncodeMultiPartSMS and hands them to State::SendParts. Text crosses to the library as
 * big-endian UCS-2 made from Windows code page bytes and is turned back on the way out. A picture
 * message is set up with StartPictureMessage, SetPictureFile and AddText, then sent with
 * SendPictureMessage.
 */
#include "sms/phone/gammu_link.h"

#include <gammu.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tavel/cp1252.h"

namespace tavel::sms {
namespace {

// Gammu keeps text as big-endian UCS-2 ending in a zero unit; the console's text is in the
// Windows code page.
std::vector<unsigned char> ToGammuText(std::string_view bytes, size_t max_units) {
  std::vector<unsigned char> text;
  // Only the first max_units bytes are converted. Each becomes one 16-bit unit, high byte first,
  // and two zero bytes end the text, so n bytes give 2n + 2.
  for (unsigned char b : bytes.substr(0, std::min(bytes.size(), max_units))) {
    const char32_t ch = Cp1252ToUnicode(b);
    text.push_back(static_cast<unsigned char>(ch >> 8));
    text.push_back(static_cast<unsigned char>(ch & 0xFF));
  }
  text.push_back(0);
  text.push_back(0);
  return text;
}

std::string FromGammuText(const unsigned char* text) {
  std::string bytes;
  // Stops at the first zero unit; a character the code page cannot hold becomes '?'.
  for (size_t i = 0; text[i] != 0 || text[i + 1] != 0; i += 2) {
    const char32_t ch = (char32_t{text[i]} << 8) | text[i + 1];
    const auto byte = UnicodeToCp1252(ch);
    bytes.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return bytes;
}

Error GammuError(const char* what, GSM_Error error) {
  return Error{std::string(what) + ": " + GSM_ErrorString(error)};
}

constexpr auto kSendTimeout = std::chrono::seconds(30);
// Marks that no status has arrived yet; the callback stores the phone's status, and 0 means sent.
constexpr int kStatusPending = -1;

}  // namespace

// Owns the Gammu state machine and the send status the callback reports into. It lives on the
// heap, so the pointer given to the callback stays valid when the unique_ptr moves into state_.
struct GammuLink::State {
  GSM_StateMachine* machine = nullptr;
  bool answers_send_status = true;  // the dummy phone confirms nothing
  int send_status = kStatusPending;

  // Only a machine that finished connecting is kept here, so the connection is ended before the
  // machine is freed.
  ~State() {
    if (machine) {
      GSM_TerminateConnection(machine);
      GSM_FreeStateMachine(machine);
    }
  }

  static void OnSendStatus(GSM_StateMachine*, int status, int, void* user) {
    static_cast<State*>(user)->send_status = status;
  }

  // Sends every part of a message to `number`; a phone that reports a send status is
  // waited for, so a refused message is not taken for a sent one.
  Status SendParts(GSM_MultiSMSMessage& parts, std::string_view number) {
    GSM_SMSC smsc{};
    smsc.Location = 1;
    // The service centre number read from location 1 is copied into every part when it can be
    // read; otherwise each part refers the phone to its location 1.
    const bool have_smsc = GSM_GetSMSC(machine, &smsc) == ERR_NONE;
    // The number is cut to GSM_MAX_NUMBER_LENGTH units before it is copied into each part.
    const auto gammu_number = ToGammuText(number, GSM_MAX_NUMBER_LENGTH);
    for (int i = 0; i < parts.Number; ++i) {
      GSM_SMSMessage& sms = parts.SMS[i];
      std::memcpy(sms.Number, gammu_number.data(), gammu_number.size());
      if (have_smsc) {
        CopyUnicodeString(sms.SMSC.Number, smsc.Number);
      } else {
        sms.SMSC.Location = 1;
      }
      sms.PDU = SMS_Submit;
      // Reset before each part, so an earlier part's status is not taken for this one.
      send_status = kStatusPending;
      if (GSM_Error error = GSM_SendSMS(machine, &sms); error != ERR_NONE) {
        return GammuError("Sending failed", error);
      }
      if (!answers_send_status) continue;
      const auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
      // GSM_ReadDevice processes the phone's replies, which is when the callback runs. After 30
      // seconds with no reply the status stays pending and the part counts as not sent; parts
      // already sent stay sent when a later one fails.
      while (send_status == kStatusPending && std::chrono::steady_clock::now() < deadline) {
        GSM_ReadDevice(machine, TRUE);
      }
      if (send_status != 0) return Error{"The phone did not send the message"};
    }
    return Ok();
  }
};

GammuLink::GammuLink(GammuSettings settings) : settings_(std::move(settings)) {}
GammuLink::~GammuLink() = default;

Status GammuLink::Open(std::string_view port, int link_type) {
  // Closing first means a reopen drops any earlier connection.
  Close();
  const GammuDevice device = ResolveGammuDevice(port, link_type, settings_);
  auto state = std::make_unique<State>();
  state->machine = GSM_AllocStateMachine();
  if (!state->machine) return Error{"Out of memory"};
  GSM_Config* config = GSM_GetConfig(state->machine, 0);
  // Gammu frees these with the state machine.
  config->Device = strdup(device.device.c_str());
  config->Connection = strdup(device.connection.c_str());
  std::strncpy(config->Model, device.model.c_str(), sizeof config->Model - 1);
  config->DebugLevel[0] = '\0';
  config->LockDevice = FALSE;
  config->StartInfo = FALSE;
  config->SyncTime = FALSE;
  config->UseGlobalDebugFile = FALSE;
  GSM_SetConfigNum(state->machine, 1);
  if (GSM_Error error = GSM_InitConnection(state->machine, 1); error != ERR_NONE) {
    // Freed and cleared here so the State destructor does not end or free a connection that never
    // started.
    GSM_FreeStateMachine(state->machine);
    state->machine = nullptr;
    return GammuError("Cannot connect to phone", error);
  }
  state->answers_send_status = device.connection != "none";
  // Registered only after connecting, with the State's heap address as user data.
  GSM_SetSendSMSStatusCallback(state->machine, &State::OnSendStatus, state.get());
  state_ = std::move(state);
  return Ok();
}

void GammuLink::Close() { state_.reset(); }

void GammuLink::StartPictureMessage() {
  picture_path_.clear();
  picture_text_.clear();
}

void GammuLink::SetPictureFile(std::string_view path) { picture_path_ = path; }

// Replaces any earlier text rather than appending to it.
void GammuLink::AddText(std::string_view text) { picture_text_ = text; }

Status GammuLink::SendPictureMessage(std::string_view number) {
  if (!state_) return Error{"The phone is not connected"};
  auto bitmap = std::make_unique<GSM_MultiBitmap>();
  bitmap->Bitmap[0].Type = GSM_PictureImage;  // the reader sizes the picture by its type
  std::string path = picture_path_;
  if (GSM_Error error = GSM_ReadBitmapFile(path.data(), bitmap.get()); error != ERR_NONE) {
    return GammuError("Cannot read the picture", error);
  }
  // Picture text is cut to GSM_BITMAP_TEXT_LENGTH characters.
  const auto text = ToGammuText(picture_text_, GSM_BITMAP_TEXT_LENGTH);
  std::memcpy(bitmap->Bitmap[0].Text, text.data(), text.size());

  GSM_MultiPartSMSInfo info;
  GSM_ClearMultiPartSMSInfo(&info);
  info.EntriesNum = 1;
  info.Entries[0].ID = SMS_NokiaPictureImageLong;
  info.Entries[0].Bitmap = bitmap.get();
  auto parts = std::make_unique<GSM_MultiSMSMessage>();
  GSM_Error error = GSM_EncodeMultiPartSMS(GSM_GetDebug(state_->machine), &info, parts.get());
  info.Entries[0].Bitmap = nullptr;  // ours, not Gammu's to free
  GSM_FreeMultiPartSMSInfo(&info);
  if (error != ERR_NONE) return GammuError("Cannot build the picture message", error);
  return state_->SendParts(*parts, number);
}

Status GammuLink::SendTextMessage(std::string_view number, std::string_view text) {
  if (!state_) return Error{"The phone is not connected"};
  // Passing the text's own size converts all of it; the long-text entry lets the encoder split it
  // over several parts.
  auto buffer = ToGammuText(text, text.size());
  GSM_MultiPartSMSInfo info;
  GSM_ClearMultiPartSMSInfo(&info);
  info.EntriesNum = 1;
  // Uses the default SMS alphabet instead of UCS-2.
  info.UnicodeCoding = FALSE;
  info.Entries[0].ID = SMS_ConcatenatedTextLong;
  info.Entries[0].Buffer = buffer.data();
  auto parts = std::make_unique<GSM_MultiSMSMessage>();
  GSM_Error error = GSM_EncodeMultiPartSMS(GSM_GetDebug(state_->machine), &info, parts.get());
  // The vector owns the buffer, so Gammu must not free it.
  info.Entries[0].Buffer = nullptr;
  GSM_FreeMultiPartSMSInfo(&info);
  if (error != ERR_NONE) return GammuError("Cannot build the text message", error);
  return state_->SendParts(*parts, number);
}

Result<PhoneBookLocation> GammuLink::ReadPhoneBookLocation(int location, PhoneMemory memory) {
  if (!state_) return Error{"The phone is not connected"};
  GSM_MemoryEntry entry{};
  entry.MemoryType = memory == PhoneMemory::kSimCard ? MEM_SM : MEM_ME;
  entry.Location = location;
  const GSM_Error error = GSM_GetMemory(state_->machine, &entry);
  // An empty location is not an error and gives an empty PhoneBookLocation.
  if (error == ERR_EMPTY) return PhoneBookLocation{};
  if (error != ERR_NONE) return GammuError("No such location", error);
  PhoneBookLocation result;
  int name = -1, number = -1, group = -1;
  GSM_PhonebookFindDefaultNameNumberGroup(&entry, &name, &number, &group);
  // With no default name field, the name Gammu composes from the entry's parts is used when there
  // is one.
  if (name >= 0) {
    result.name = FromGammuText(entry.Entries[name].Text);
  } else if (const unsigned char* composed = GSM_PhonebookGetEntryName(&entry)) {
    result.name = FromGammuText(composed);
  }
  if (number >= 0) result.number = FromGammuText(entry.Entries[number].Text);
  // Frees what GSM_GetMemory allocated in the entry, after the text has been copied out.
  GSM_FreeMemoryEntry(&entry);
  return result;
}

}  // namespace tavel::sms
