// The user's store on Windows: the registry key HKEY_CURRENT_USER\Software\Quillmark\Glintrow
// Software, every value a REG_SZ text. For the run, HKEY_CURRENT_USER is redirected to a
// throwaway key of its own, so the user's own settings are never touched.

#include "settings/Store.h"

#include <QtTest>
#include <optional>
#include <string>
#include <windows.h>

using settings::Key;
using settings::Store;

namespace {

const wchar_t kStoreKey[] = L"Software\\Quillmark\\Glintrow Software";

struct RawValue
{
    DWORD type = REG_NONE;
    QString text; // for REG_SZ
    bool operator==(const RawValue&) const = default;
};

char* toString(const RawValue& value)
{
    return QTest::toString(QStringLiteral("type %1 \"%2\"").arg(value.type).arg(value.text));
}

std::optional<RawValue> rawValue(const wchar_t* name)
{
    wchar_t text[256] = {};
    DWORD bytes = sizeof text - sizeof(wchar_t);
    DWORD type = REG_NONE;
    if (RegGetValueW(HKEY_CURRENT_USER, kStoreKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, text,
                     &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return RawValue{type, type == REG_SZ ? QString::fromWCharArray(text) : QString()};
}

void setRaw(const wchar_t* subKey, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER, subKey, name, type, data, bytes), ERROR_SUCCESS);
}

void setText(const wchar_t* subKey, const wchar_t* name, const std::wstring& text)
{
    setRaw(subKey, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

} // namespace

class TestRegistryStore : public QObject
{
    Q_OBJECT

    std::wstring sandbox_;
    HKEY redirected_ = nullptr;

private slots:
    void initTestCase()
    {
        sandbox_ = L"Software\\Glintrow test " + std::to_wstring(GetCurrentProcessId());
        QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, sandbox_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &redirected_, nullptr),
                 ERROR_SUCCESS);
        QCOMPARE(RegOverridePredefKey(HKEY_CURRENT_USER, redirected_), ERROR_SUCCESS);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Glintrow:")));
    }

    void cleanupTestCase()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(redirected_);
        RegDeleteTreeW(HKEY_CURRENT_USER, sandbox_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, sandbox_.c_str());
    }

    void init()
    {
        // Everything under the stand-in for HKEY_CURRENT_USER goes; the key itself stays.
        QCOMPARE(RegDeleteTreeW(redirected_, nullptr), ERROR_SUCCESS);
    }

    void emptyStoreGivesDefaultsAndWritesNothing()
    {
        Store store;
        QCOMPARE(store.width(), 1000);
        QCOMPARE(store.height(), 2);
        QCOMPARE(store.mousePosition(), QStringLiteral("2"));
        QCOMPARE(store.color(), 16711680);
        QCOMPARE(store.showAgain(), 0);
        QCOMPARE(rawValue(L"Width"), std::nullopt);
    }

    // Each key a text value under its own name, in the registry the moment it is written and
    // found again by the next start.
    void writesTextValuesUnderTheProgramsKey()
    {
        {
            Store store;
            store.write(Key::Width, QStringLiteral("1000"));
            store.write(Key::Height, QStringLiteral("2"));
            store.write(Key::MousePosition, QStringLiteral("3"));
            store.write(Key::Color, QStringLiteral("16711680"));
            store.write(Key::ShowAgain, QStringLiteral("1"));
            QCOMPARE(rawValue(L"Width"), (RawValue{REG_SZ, QStringLiteral("1000")}));
            QCOMPARE(rawValue(L"Height"), (RawValue{REG_SZ, QStringLiteral("2")}));
            QCOMPARE(rawValue(L"Mouse Position"), (RawValue{REG_SZ, QStringLiteral("3")}));
            QCOMPARE(rawValue(L"Color"), (RawValue{REG_SZ, QStringLiteral("16711680")}));
            QCOMPARE(rawValue(L"ShowAgain"), (RawValue{REG_SZ, QStringLiteral("1")}));
        }
        Store again;
        QCOMPARE(again.width(), 1000);
        QCOMPARE(again.mousePosition(), QStringLiteral("3"));
        QCOMPARE(again.showAgain(), 1);
    }

    void textsReadBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << "1000";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << " 7 ";
        QTest::newRow("comma") << "1, 2";
        QTest::newRow("non-ASCII") << QString::fromUtf8("größer");
    }
    void textsReadBackExactly()
    {
        QFETCH(QString, text);
        Store().write(Key::MousePosition, text);
        QCOMPARE(Store().read(Key::MousePosition), text);
    }

    // Values edited by hand with regedit, also as numbers, are read as the program needs them.
    void readsHandEditedValues()
    {
        setText(kStoreKey, L"Width", L"5000");
        const DWORD height = 7;
        setRaw(kStoreKey, L"Height", REG_DWORD, &height, sizeof height);
        setText(kStoreKey, L"Mouse Position", L"1");
        setText(kStoreKey, L"Color", L"255");
        Store store;
        QCOMPARE(store.width(), 2000);
        QCOMPARE(store.height(), 7);
        QCOMPARE(store.mousePosition(), QStringLiteral("1"));
        QCOMPARE(store.color(), 255);
    }

    // Settings the maker's other programs share must not leak into this one's.
    void organisationWideValuesStayOut()
    {
        setText(L"Software\\Quillmark\\OrganizationDefaults", L"Height", L"9");
        QCOMPARE(Store().height(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "TestRegistryStore.moc"
