/*
 * Runs the console's phone operations through the PhoneLink and PhoneUi interfaces. DetectPhone
 * probes the links in a fixed order and writes the first port and link type that answer into the
 * caller's Connection. SendMessage and UpdatePhoneBookFromPhone each call it when the connection
 * has never been detected. SendMessage then stores the result through SendHost. Every successful
 * Open is followed by Close before the function returns. BusyCursor ties SetBusy(true) and
 * SetBusy(false) to a scope, so the nested cursors of SendMessage and DetectPhone leave the busy
 * count where it started.
 */
#include "sms/phone/phone_session.h"

#include <cstdio>

#include "sms/folders/message_folder.h"
#include "tavel/text.h"

namespace tavel::sms {
namespace {

// Shows the busy cursor for the length of one phone operation.
class BusyCursor {
 public:
  // Every SetBusy(true) is matched by SetBusy(false) on any return or `continue`. Nested instances
  // call SetBusy more than once, so a PhoneUi that counts the calls returns to zero.
  explicit BusyCursor(PhoneUi& ui) : ui_(ui) { ui_.SetBusy(true); }
  ~BusyCursor() { ui_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  PhoneUi& ui_;
};

// The number of cable ports probed, COM1F to COM7F.
constexpr int kSerialPorts = 7;

}  // namespace

bool DetectPhone(PhoneLink& link, Connection& connection, PhoneUi& ui) {
  BusyCursor busy(ui);
  ui.Status("Checking IrDA connection to mobile phone...");
  // The infrared probe opens whatever port the connection already holds. Only on success is the
  // port replaced with "COM1".
  connection.link_type = kLinkInfrared;
  if (link.Open(connection.port, kLinkInfrared)) {
    connection.port = "COM1";
    link.Close();
    ui.Status("IrDA connection ok!");
    return true;
  }
  // This is set before the cable loop, so a failed detection leaves link type 0 and no longer
  // reads as kLinkNotDetected.
  connection.link_type = kLinkSerialCable;
  for (int i = 1; i <= kSerialPorts; ++i) {
    char port[16];
    // Gives "COM1F" to "COM7F"; 16 bytes leave room to spare.
    std::snprintf(port, sizeof port, "COM%dF", i);
    connection.port = port;
    ui.Status("Checking " + connection.port + " connection to mobile phone...");
    if (link.Open(connection.port, kLinkSerialCable)) {
      link.Close();
      ui.Status(connection.port + " connection ok");
      return true;
    }
  }
  // `connection` now holds COM7F with type 0, so the next Send opens COM7F directly instead of
  // detecting again.
  return false;
}

SendOutcome SendMessage(PhoneLink& link, Connection& connection, const SendRequest& request,
                        SendHost& host) {
  // A successful re-detection after a failed open starts the whole Send again.
  for (;;) {
    if (request.recipients.empty()) {
      host.Message(
          "No one to send message to.  Enter or select phone numbers and click \"Send\" again.");
      return SendOutcome::kNoRecipients;
    }
    // Trimming makes whitespace-only English count as no text: " hello \r\n" sends as "hello".
    std::string text(Trim(request.english));
    bool with_picture = request.include_picture;
    std::string picture_path = request.picture_path;
    // Outside picture mode the picture is always rendered anew, and a rendering with no ink drops
    // the picture part. In picture mode the request's own path and include_picture are used as
    // given.
    if (!request.picture_mode) {
      SendHost::Picture picture = host.BuildPictureFile();
      picture_path = picture.path;
      if (!picture.ink) with_picture = false;
    }
    // The check runs before the signature is added, so a signature alone never makes a text part.
    const bool with_text = request.include_text && !text.empty();
    // The temporary picture goes whichever way Send ends; the picture-mode file stays.
    auto finish = [&](SendOutcome outcome) {
      if (!request.picture_mode) host.DeletePictureFile();
      return outcome;
    };
    if (!with_picture && !with_text) {
      host.Message(
          "No Tamil or Text message to send.  Type your message(s) and click \"Send\" again.");
      return finish(SendOutcome::kNothingToSend);
    }
    // The separator is added even when the signature is empty or trims to nothing: "hi" becomes
    // "hi\n\n".
    if (request.include_signature) {
      text += "\n\n";
      text += Trim(request.signature);
    }
    // Detection runs only for a connection that was never found. A stored port that stops
    // answering is handled by the question below.
    if (connection.link_type == kLinkNotDetected) {
      if (!DetectPhone(link, connection, host)) {
        host.Status("Can't Connect to Phone! Make sure Phone is connected to the computer.");
        return finish(SendOutcome::kNoPhone);
      }
      host.StoreConnection(connection);
      host.Status("Connection at " + connection.port +
                  " of Type: " + std::to_string(connection.link_type));
    }

    host.Status("Establishing connection...");
    BusyCursor busy(host);
    // Open's Status converts to false on error.
    if (!link.Open(connection.port, connection.link_type)) {
      const bool search = host.AskYesNo("Cannot establish connection with the phone in " +
                                        connection.port +
                                        ". Do you want to try searching for a new connection?");
      if (!search) {
        host.Status("Message sending aborted!");
        return finish(SendOutcome::kAborted);
      }
      // The picture file is deleted here because the restarted loop renders it again. Leaving the
      // loop scope also drops this cursor before the next one is made.
      if (DetectPhone(link, connection, host)) {
        host.StoreConnection(connection);
        if (!request.picture_mode) host.DeletePictureFile();
        continue;
      }
      // A search that finds nothing leaves `connection` at the last port tried, as DetectPhone
      // does.
      return finish(SendOutcome::kAborted);
    }

    host.Status("Connected...sending message");
    std::string failed;
    size_t failures = 0;
    for (const auto& entry : request.recipients) {
      // A phone book entry such as "0123456789, Home" sends to "0123456789". A typed entry such as
      // "0123 456" is used whole.
      const std::string number(RecipientNumber(entry));
      host.Status("Sending message to " + number);
      Status sent = Ok();
      // The picture message is started and filled again for each recipient, because each
      // SendPictureMessage sends one built message.
      if (with_picture) {
        link.StartPictureMessage();
        link.SetPictureFile(picture_path);
        if (with_text) link.AddText(text);
        sent = link.SendPictureMessage(number);
      } else {
        sent = link.SendTextMessage(number, text);
      }
      // Builds "2" for one failure and "1, 2" for two.
      if (!sent) failed += (failures++ ? ", " : "") + number;
    }
    // A failed send is never reported as sent: the user learns which numbers failed, and
    // the Sent Folder records the message only when it reached someone.
    SendOutcome outcome = SendOutcome::kSent;
    if (failures == 0) {
      host.Status("Message sent !");
      host.SaveToOutbox();
      host.Message("You message has been sent!");
    } else {
      // Example: two recipients with one refusal give kPartlySent and save to the Outbox; one
      // recipient refusing gives kNotSent and saves nothing.
      outcome = failures < request.recipients.size() ? SendOutcome::kPartlySent
                                                     : SendOutcome::kNotSent;
      if (outcome == SendOutcome::kPartlySent) host.SaveToOutbox();
      host.Status("Message not sent to " + failed);
      host.Message("The message could not be sent to: " + failed);
    }
    link.Close();
    return finish(outcome);
  }
}

bool UpdatePhoneBookFromPhone(PhoneLink& link, Connection& connection, PhoneBook& book,
                              PhoneUi& ui) {
  // The list is cleared on "yes" before the phone is reached, so a connection that then fails
  // leaves it empty.
  if (ui.AskYesNo("Do you want to clear current numbers in the list?")) book.inPhone().Clear();
  BusyCursor busy(ui);
  ui.Status("Connecting to phone ...");
  // Unlike Send, a successful detection here is left in `connection` only and not stored.
  if (connection.link_type == kLinkNotDetected && !DetectPhone(link, connection, ui)) {
    return false;
  }
  if (!link.Open(connection.port, connection.link_type)) {
    ui.Status("Cannot connect to phone!");
    return false;
  }
  int numbers = 0;
  int free_slots = 0;
  // Each memory is numbered from 1, so the phone memory scan starts again at 1 rather
  // than counting on from where the SIM card scan stopped.
  auto scan = [&](PhoneMemory memory, const char* what) {
    // The loop is bounded by kMaxPhoneBookLocations, so a phone that answers every location still
    // ends the scan.
    for (int location = 1; location <= kMaxPhoneBookLocations; ++location) {
      auto entry = link.ReadPhoneBookLocation(location, memory);
      // The first location that cannot be read ends the scan of this memory only.
      if (!entry) break;
      ui.Status(std::string("Checking ") + what + " Location ... " + std::to_string(location));
      // Example: a SIM card with 3 locations, 1 of them used, and a phone memory with 5 locations,
      // 1 of them used, give 2 numbers and 6 free slots.
      if (entry->name.empty()) {
        ++free_slots;
      } else {
        book.inPhone().Add(entry->name + ", " + entry->number);
        ++numbers;
      }
    }
  };
  ui.Status("Extracting numbers from SIM ...");
  scan(PhoneMemory::kSimCard, "SIM");
  ui.Status("Extracting numbers from phone ...");
  scan(PhoneMemory::kPhone, "phone");
  link.Close();
  // Marks the book modified even when the scan found no numbers.
  book.SetModified();
  ui.Status(std::to_string(numbers) + " numbers in phone. " + std::to_string(free_slots) +
            " slots available.");
  return true;
}

}  // namespace tavel::sms
