#pragma once
// TJXDBQbe: the query-by-example button. It keeps a base statement (the dataset's statement when
// Inicializar runs) and opens the dataset on that base plus a selection: conditions on the offered
// fields and an optional ordering, always restricted to the current company.
//
// A selection never carries text typed by the user into the statement: a condition names an offered
// field (mapped to its column expression in the base's select list), an operator from a fixed set and
// a value typed by the field, written back as a literal (numbers parsed and printed again, texts
// quoted with inner quotes doubled, dates as 'YYYY-MM-DD HH:MM:SS'). The statement opened is
//
//   <base>
//    AND <alias>.cod_empr = <company>      (alias: the first table of the base's FROM)
//    AND <condition>                       (one line per condition)
//   ORDER BY <column> [DESC], ...          (when an ordering was asked for)
//
// Without a screen the selection dialog is the condition list that the host fills through
// vcl::IQbeTarget (the `qbe` actions); Click() shows the dialog, that is, hands the control to the
// installed dialog driver, if any.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/user_targets.h"

namespace runtime {

// One condition of a selection, as asked and as written into the statement.
struct QbeCondition {
    std::string Field;    // the field's name as offered
    std::string Operator; // normalised: "=", "<>", "<", "<=", ">", ">=", "LIKE", "IN", "BETWEEN", "IS NULL",
                          // "IS NOT NULL"
    std::string Value;    // as the user typed it
    std::string Sql;      // the rendered condition, e.g. "p.cod_empl = 1001"
};

struct QbeOrder {
    std::string Field; // the output column name
    bool Descending = false;
};

class TJXDBQbe;
// The host's answer to the selection dialog: it may add conditions and orderings through the control
// and returns true to open the selection (the dialog's OK), false to cancel.
using TQbeDialogDriver = std::function<bool(TJXDBQbe& qbe)>;
// Installs a driver and returns the one it replaces (an empty function removes it).
TQbeDialogDriver SetQbeDialogDriver(TQbeDialogDriver driver);

class TJXDBQbe : public vcl::TSpeedButton, public vcl::IQbeTarget {
    VCL_CLASS(TJXDBQbe, vcl::TSpeedButton)
    explicit TJXDBQbe(vcl::TComponent* AOwner);

    // The dataset that selections open; not owned.
    void SetDataset(YClientDataSet* dataset) { dataset_ = dataset; }
    YClientDataSet* Dataset() const { return dataset_; }

    // Takes a copy of the dataset's current statement (its command text) as the base of later
    // selections and forgets the conditions and orderings. No dataset: rtl::Exception.
    void Inicializar(bool administrador);
    bool Administrador() const { return administrador_; }
    const std::string& SentenciaBase() const { return base_; }

    // Closes the dataset, sets its command text to the base, the company restriction and `extra`
    // (program text such as " AND 1=0 "), raises OnSetupParametros and opens it.
    void Vquery(const std::string& extra);

    // Names of fields not offered for conditions (compared without case).
    rtl::TStringList& ExcluirCampos() { return excluirCampos_; }
    const rtl::TStringList& ExcluirCampos() const { return excluirCampos_; }

    // Raised after the command text is set and before the dataset opens (Vquery and selections):
    // the program binds the statement's parameters there.
    vcl::TNotifyEvent OnSetupParametros;

    // The current company's code as text; a selection refuses to open without a numeric one.
    std::string Empresa;
    // The date format in which the user writes dates ("" uses the short date format in force).
    std::string FormatoFecha;
    // Upper-case mode: field names are offered and written in capitals.
    bool Mayusculas = false;

    // The fields a condition may name: the dataset's data fields that the base's select list shows,
    // less the excluded ones, in field order.
    std::vector<std::string> CamposOfrecidos() const;

    // vcl::IQbeTarget. QbeAddCondition validates at once: a field not offered, an unknown operator or a
    // value that does not suit the field raise rtl::EConvertError / rtl::Exception with a Spanish
    // message, and nothing is added. QbeAddOrder takes an output column of the base (excluded fields
    // may still order); asking again for a column changes its direction.
    void QbeAddCondition(const std::string& field, const std::string& op, const std::string& value) override;
    void QbeAddOrder(const std::string& field, bool descending) override;
    // Opens the selection: closes the dataset, sets the selection statement, raises
    // OnSetupParametros and opens.
    void QbeRun() override;
    void QbeClear() override;
    // Forgets one condition (0-based, in the order added); an index out of range changes nothing.
    void QbeRemoveCondition(int index);

    const std::vector<QbeCondition>& Condiciones() const { return conditions_; }
    const std::vector<QbeOrder>& Ordenamientos() const { return orders_; }

    // The statement a selection (or Vquery with `extra`) would open, without opening it.
    std::string SentenciaSeleccion() const;
    std::string SentenciaVquery(const std::string& extra) const;

    // Shows the selection dialog: counts the showing, hands the control to the dialog driver (its
    // OK opens the selection) and raises OnClick. Without a driver nothing else happens.
    void Click() override;
    int DialogosMostrados() const { return dialogs_; }

private:
    // "; los campos son: A, B, ..." (the fields offered), for a message about a field that is not.
    std::string offeredText() const;
    YClientDataSet* dataset_ = nullptr;
    bool administrador_ = false;
    std::string base_;
    rtl::TStringList excluirCampos_;
    std::vector<QbeCondition> conditions_;
    std::vector<QbeOrder> orders_;
    int dialogs_ = 0;

    void open(const std::string& statement);
    std::string compose(const std::vector<std::string>& lines, const std::vector<QbeOrder>& orders) const;
};

} // namespace runtime

using runtime::TJXDBQbe;
