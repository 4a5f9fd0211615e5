#pragma once

#include "model/credential_rows_model.h"
#include "model/sheet_model.h"
#include "presenters/credentials_manager.h"

// The credentials manager and the sheets it presents: changing a password, a new key pair, and the
// confirmation of a removal.
namespace ombrivale::desktop {

class CredentialsManagerModel : public ombrivale::desktop::SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CredentialsManager)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(ombrivale::desktop::CredentialsManagerModel::Content content READ content NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ error_message NOTIFY changed)
    Q_PROPERTY(bool offersNewKeys READ offers_new_keys NOTIFY changed)
    Q_PROPERTY(ombrivale::desktop::CredentialRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool removeOpen READ remove_open NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ remove_title NOTIFY changed)

public:
    // What the sheet shows in place of its list, or the list.
    enum class Content { Loading, List, Empty, Unavailable, Error };
    Q_ENUM(Content)
    // A new key pair: the user pastes a private key, or the service generates one.
    enum class KeyMode { Paste, Generate };
    Q_ENUM(KeyMode)

    explicit CredentialsManagerModel(QObject* parent = nullptr);

    bool open() const { return snapshot() && snapshot()->credentialsOpen; }
    Content content() const;
    QString error_message() const;
    bool offers_new_keys() const { return snapshot() && manager_offers_new_keys(*snapshot()); }
    CredentialRowsModel* rows() { return &rows_; }
    bool remove_open() const { return snapshot() && snapshot()->removeCredentialConfirm; }
    QString remove_title() const;

    Q_INVOKABLE void newKey(ombrivale::desktop::CredentialsManagerModel::KeyMode mode);
    Q_INVOKABLE void retry();
    // The done button, or the user's dismissal.
    Q_INVOKABLE void close();
    Q_INVOKABLE void changePassword(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void confirmRemoval();
    // The confirmation's cancel button, or its dismissal.
    Q_INVOKABLE void cancelRemoval();

private:
    CredentialRowsModel rows_;
};

// Fields "password" and "confirm".
class ChangePasswordModel : public ombrivale::desktop::SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChangePassword)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool mismatch READ mismatch NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

public:
    explicit ChangePasswordModel(QObject* parent = nullptr);

    bool open() const { return dialog() != nullptr; }
    QString title() const;
    bool mismatch() const { return dialog() && dialog()->mismatch; }
    bool submitting() const { return dialog() && dialog()->submitting; }

    Q_INVOKABLE void cancel();
    // The button, or Return in either field (also while a change is on its way: the engine asks
    // the service again).
    Q_INVOKABLE void submit();

private:
    const interface::ChangePasswordDialog* dialog() const;
};

// Fields "username", "privateKey" and "passphrase".
class NewKeyModel : public ombrivale::desktop::SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(NewKey)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool pasteFields READ paste_fields NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submit_label NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ can_submit NOTIFY changed)
    // The service answered: the sheet shows the public key.
    Q_PROPERTY(bool outcome READ outcome NOTIFY changed)
    Q_PROPERTY(QString publicKey READ public_key NOTIFY changed)

public:
    explicit NewKeyModel(QObject* parent = nullptr);

    bool open() const { return dialog() != nullptr; }
    QString title() const;
    bool paste_fields() const;
    QString submit_label() const;
    bool can_submit() const;
    bool outcome() const;
    QString public_key() const;

    // Cancel, done, or the user's dismissal.
    Q_INVOKABLE void close();
    Q_INVOKABLE void submit();

private:
    const interface::NewKeyDialog* dialog() const;
};

}  // namespace ombrivale::desktop
