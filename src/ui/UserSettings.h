// The user's settings file: options, the texts' font and the last folders, remembered
// between runs. It is read once and written when a value changes (Qt writes the changes
// of one pass through the event loop together). A file that is no regular file (a FIFO
// would freeze the program) or is larger than any this program writes is left alone:
// the settings then last for this session, and Problem() says why.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace mnemora {

// $XDG_CONFIG_HOME/z80mnemora/mnemora.conf, or ~/.config/z80mnemora/mnemora.conf.
QString SettingsFilePath();

class UserSettings {
public:
    // The settings of the file SettingsFilePath() names now.
    static UserSettings& Current();

    // A settings file is a few hundred bytes; one beyond this is no settings file of ours.
    static constexpr qint64 kLargestFile = 1 << 20;

    bool Contains(const QString& key) const;
    QVariant Value(const QString& key, const QVariant& fallback = {}) const;
    void SetValue(const QString& key, const QVariant& value);
    // Writes what changed now (as at close).
    void Sync();
    // Why the file is not used; empty when it is.
    const QString& Problem() const { return problem_; }

private:
    explicit UserSettings(QString path);

    QString path_;
    std::unique_ptr<QSettings> file_;
    QVariantMap session_;  // the values, when the file is not used
    QString problem_;
};

}  // namespace mnemora
